// The calibration and identity a depth node plug-in keeps in its camera's ROM, as one interface for every
// plug-in ROM layout.
#pragma once

#include "rom/calibration/Configuration.h"
#include "rom/calibration/ImageRegistrationCalibration.h"
#include "rom/records/SystemInfo.h"
#include "rom/records/SystemInfoTypes.h"

#include <cstdint>
#include <string>

namespace Kestravion::Plugin {

// Getters answer from what the layout holds in memory; setters write the camera's ROM and throw its plug-in
// exceptions. No lock: the owning node calls one operation at a time.
class ROMLayoutInterface
{
public:
    virtual ~ROMLayoutInterface() = default;

    virtual ROM::Configuration getCalibration(uint16_t uid) = 0;
    virtual void setCalibration(uint16_t uid, ROM::Configuration calibration) = 0;
    virtual ImageRegistrationCalibration getSystemCalibration() const = 0;
    virtual void setSystemCalibration(const ImageRegistrationCalibration& calibration) = 0;
    virtual uint16_t getPrvNumber() const = 0;
    virtual void setPrvNumber(uint16_t prvNumber) = 0;
    virtual std::string getProductionId() const = 0;
    virtual void setProductionId(const std::string& productionId) = 0;
    virtual ROM::LensType getLensType() const = 0;
    virtual void setLensType(ROM::LensType type) = 0;
    virtual ROM::SensorType getSensorType() const = 0;
    virtual void setSensorType(ROM::SensorType type) = 0;
    virtual ROM::IlluminationType getIlluminationType() const = 0;
    virtual void setIlluminationType(ROM::IlluminationType type) = 0;
    virtual ROM::DiffuserType getDiffuserType() const = 0;
    virtual void setDiffuserType(ROM::DiffuserType type) = 0;
    virtual ROM::SystemInfo getSystemInfo() const = 0;
};

} // namespace Kestravion::Plugin
