// The command record that reads one pin of the camera's USB controller.
#pragma once

#include "plugin-framework/requests/xuRequest.h"

#include <cstdint>

namespace Kestravion::IO {

// Kind XU_REQUEST_GET_GPIO. The executing plug-in stores whether the pin is high in *level, which the caller
// keeps alive until the request has run.
class getGPIORequest : public xuRequest
{
public:
    getGPIORequest(unsigned int pin, bool* level);
    explicit getGPIORequest(const getGPIORequest* other);
    ~getGPIORequest() override;

    getGPIORequest* clone() const override;

    uint32_t pin;
    bool* level; // not owned
};

} // namespace Kestravion::IO
