// KVR::Vector<T> for the element types that cross the library boundary.
#include "remote/VectorMembers.h"

#include <Kestravion/Device.h>
#include <Kestravion/Node.h>
#include <Kestravion/String.h>
#include <Kestravion/Values.h>

#include <string>

namespace KVR {

template class Vector<unsigned int>;
template class Vector<float>;
template class Vector<String>;
template class Vector<Kestravion::AudioNodeValues::Configuration>;
template class Vector<Kestravion::ColorNodeValues::Configuration>;
template class Vector<Kestravion::DepthNodeValues::Configuration>;
template class Vector<Kestravion::Node>;
template class Vector<Kestravion::Device>;
// For the string-list properties inside the library; not offered to clients.
template class Vector<std::string>;

} // namespace KVR
