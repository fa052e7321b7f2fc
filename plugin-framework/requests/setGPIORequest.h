// The command record that drives one pin of the camera's USB controller.
#pragma once

#include "plugin-framework/requests/xuRequest.h"

#include <cstdint>

namespace Kestravion::IO {

// Kind XU_REQUEST_SET_GPIO. Which pins may be driven is the executing plug-in's rule.
class setGPIORequest : public xuRequest
{
public:
    setGPIORequest(unsigned int pin, uint8_t level);
    explicit setGPIORequest(const setGPIORequest* other);
    ~setGPIORequest() override;

    setGPIORequest* clone() const override;

    uint32_t pin;
    uint8_t level;
};

} // namespace Kestravion::IO
