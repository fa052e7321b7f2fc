// The command record that waits a given time before the next command of a list.
#pragma once

#include "plugin-framework/requests/xuRequest.h"

#include <cstdint>

namespace Kestravion::IO {

// Kind XU_REQUEST_SLEEP. The executing plug-in sleeps duration milliseconds; 0 only yields.
class sleepRequest : public xuRequest
{
public:
    explicit sleepRequest(uint32_t duration);
    explicit sleepRequest(const sleepRequest* other);
    ~sleepRequest() override;

    sleepRequest* clone() const override;

    uint32_t duration;
};

} // namespace Kestravion::IO
