// A new device request held by its creation reference, for tests.
#pragma once

#include "foundation/SmartPtr.h"

#include <utility>

namespace Kestravion::Test {

template <typename Request, typename... Args>
Utils::SmartPtr<Request> makeRequest(Args&&... args)
{
    return Utils::SmartPtr<Request>(new Request(std::forward<Args>(args)...));
}

} // namespace Kestravion::Test
