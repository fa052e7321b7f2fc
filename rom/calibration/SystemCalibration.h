// The payload object of ROM system calibration sections (type 2): intrinsics, extrinsics and accelerometer
// calibration of the camera as a whole.
#pragma once

#include "rom/calibration/AccelerometerData.h"
#include "rom/calibration/ExtrinsicsData.h"
#include "rom/calibration/IntrinsicsData.h"
#include "rom/sections/Object.h"
#include "rom/sections/ObjectSource.h"

#include <cstdint>
#include <memory>
#include <ostream>
#include <vector>

namespace Kestravion::ROM {

// Payload: when their source is not OBJECT_SOURCE_IMPLEMENTATION, one block per depth intrinsics entry, one
// per colour intrinsics entry, the extrinsics block (0x12) and the accelerometer block (0x21), in this order.
class SystemCalibration : public Object
{
public:
    // Empty lists, identity extrinsics, accelerometer (0, 0, 0), every source OBJECT_SOURCE_IMPLEMENTATION.
    SystemCalibration();
    SystemCalibration(AccelerometerData accelerometerCalibration, ExtrinsicsData extrinsics,
                      std::vector<IntrinsicsData> depthIntrinsics,
                      std::vector<IntrinsicsData> colorIntrinsics, ObjectSource depthIntrinsicsSource,
                      ObjectSource colorIntrinsicsSource, ObjectSource extrinsicsSource,
                      ObjectSource accelerometerCalibrationSource);
    SystemCalibration(const SystemCalibration&) = default;
    SystemCalibration& operator=(const SystemCalibration&) = default;
    ~SystemCalibration() override;

    ContainerSectionType getType() const override;
    std::vector<uint8_t> serialize() const override;

    std::vector<IntrinsicsData> getDepthIntrinsics() const;
    std::vector<IntrinsicsData> getColorIntrinsics() const;
    const ExtrinsicsData& getExtrinsics() const;
    const AccelerometerData& getAccelerometerCalibration() const;
    // The setters of the parts leave their sources as they are.
    void setDepthIntrinsics(const std::vector<IntrinsicsData>& intrinsics);
    void setColorIntrinsics(const std::vector<IntrinsicsData>& intrinsics);
    void setExtrinsics(ExtrinsicsData extrinsics);
    void setAccelerometerCalibration(AccelerometerData calibration);

    ObjectSource getDepthIntrinsicsSource() const;
    ObjectSource getColorIntrinsicsSource() const;
    ObjectSource getExtrinsicsSource() const;
    ObjectSource getAccelerometerCalibrationSource() const;
    void setDepthIntrinsicsSource(ObjectSource source);
    void setColorIntrinsicsSource(ObjectSource source);
    void setExtrinsicsSource(ObjectSource source);
    void setAccelerometerCalibrationSource(ObjectSource source);

    // The factory's object (called after the walk) with every part found in the payload, source
    // OBJECT_SOURCE_DEVICE; none when the factory yields no SystemCalibration.
    static std::unique_ptr<SystemCalibration> deserialize(const std::vector<uint8_t>& data, uint16_t uid,
                                                          ObjectFactory factory, void* userData);

private:
    ObjectSource m_depthIntrinsicsSource = OBJECT_SOURCE_IMPLEMENTATION;
    std::vector<IntrinsicsData> m_depthIntrinsics;
    ObjectSource m_colorIntrinsicsSource = OBJECT_SOURCE_IMPLEMENTATION;
    std::vector<IntrinsicsData> m_colorIntrinsics;
    ObjectSource m_extrinsicsSource = OBJECT_SOURCE_IMPLEMENTATION;
    ExtrinsicsData m_extrinsics;
    ObjectSource m_accelerometerCalibrationSource = OBJECT_SOURCE_IMPLEMENTATION;
    AccelerometerData m_accelerometerCalibration;
};

std::ostream& operator<<(std::ostream& stream, const SystemCalibration& calibration);

} // namespace Kestravion::ROM
