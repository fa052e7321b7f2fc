// The payload object of ROM system information sections (type 1): the identity and make-up of one camera.
#pragma once

#include "rom/records/KV290HardwareInfoData.h"
#include "rom/records/SystemInfoData.h"
#include "rom/records/SystemInfoTypes.h"
#include "rom/sections/Object.h"
#include "rom/sections/ObjectSource.h"

#include <cstdint>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace Kestravion::ROM {

// Every item is optional and carries its own source; the fields are public.
//
// Payload: one block per item whose source is not OBJECT_SOURCE_IMPLEMENTATION, in the order 0x01 identity,
// 0x80 legacy hardware info, 0x02 calibration tool, 0x04 lens, 0x05 sensor, 0x06 illumination (each a 16-bit
// number), 0x03 calibration time stamp. The diffuser type (0x07) is read but never written.
class SystemInfo : public Object
{
public:
    SystemInfo();
    SystemInfo(const SystemInfo&) = default;
    SystemInfo& operator=(const SystemInfo&) = default;
    ~SystemInfo() override;

    ContainerSectionType getType() const override;
    std::vector<uint8_t> serialize() const override;
    // Every value and every source equal.
    virtual bool operator==(const SystemInfo& other) const;

    // The factory's object (called first) with every item found in the payload, source OBJECT_SOURCE_DEVICE;
    // none when the factory yields no SystemInfo.
    static std::unique_ptr<SystemInfo> deserialize(const std::vector<uint8_t>& payload, uint16_t uid,
                                                   ObjectFactory factory, void* context);

    ObjectSource systemInfoDataSource = OBJECT_SOURCE_IMPLEMENTATION;
    SystemInfoData systemInfoData;
    ObjectSource hardwareInfoSource = OBJECT_SOURCE_IMPLEMENTATION;
    KV290HardwareInfoData hardwareInfo;
    ObjectSource calibrationToolStringSource = OBJECT_SOURCE_IMPLEMENTATION;
    std::string calibrationToolString;
    ObjectSource lensTypeSource = OBJECT_SOURCE_IMPLEMENTATION;
    LensType lensType = LENS_TYPE_INVALID;
    ObjectSource sensorTypeSource = OBJECT_SOURCE_IMPLEMENTATION;
    SensorType sensorType = SENSOR_TYPE_INVALID;
    ObjectSource illuminationTypeSource = OBJECT_SOURCE_IMPLEMENTATION;
    IlluminationType illuminationType = ILLUMINATION_TYPE_INVALID;
    ObjectSource diffuserTypeSource = OBJECT_SOURCE_IMPLEMENTATION;
    DiffuserType diffuserType = DIFFUSER_TYPE_INVALID;
    ObjectSource calibrationTimestampSource = OBJECT_SOURCE_IMPLEMENTATION;
    uint32_t calibrationTimestamp = 0;
};

// Eleven lines: "SystemInfo", "{", one line per item ("\t<label><value> (<source>)"), "}".
std::ostream& operator<<(std::ostream& stream, const SystemInfo& info);

} // namespace Kestravion::ROM
