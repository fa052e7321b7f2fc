// The ROM accessor interface; its destructor is the key function that gives it one type identity in every
// plug-in.
#include "rom/sections/Accessor.h"

namespace Kestravion::ROM {

Accessor::~Accessor() = default;

} // namespace Kestravion::ROM
