// The common base of the ROM layouts of the older cameras, whose calibration lies in fixed ROM elements named
// by the camera's descriptor.
#pragma once

#include "foundation/counting/SmartPtr.h"
#include "plugin-framework/configurations/DepthBaseConfiguration.h"
#include "rom/calibration/AccelerometerData.h"
#include "rom/calibration/CalibrationData.h"
#include "rom/calibration/ImageRegistrationCalibration.h"
#include "rom/records/DiagnosticData.h"
#include "rom/sensors/TemperatureCalibration.h"
#include "rom/sensors/TemperatureCompensation.h"

#include <cstdint>
#include <string>

namespace Kestravion::Core {
class DescriptorStore;
}

namespace Kestravion::IO {

// Owns every calibration value such a camera can have. The constructor starts them at defaults, partly from
// the camera's descriptor (its temperature sensors and drift compensation); a plug-in's subclass implements
// loadLayout, which reads its camera's ROM elements into the fields and sets the matching "has" flags. The
// getters answer whatever the fields hold: a caller asks the flag to know whether a value came from the
// camera. Used by the node plug-in's thread only.
class BaseROMLayout
{
public:
    // store: the node's descriptor store, with the node's depth descriptor selected; not owned, it outlives
    // the layout. Throws as the store's depth queries do.
    explicit BaseROMLayout(Core::DescriptorStore* store);
    virtual ~BaseROMLayout();
    BaseROMLayout(const BaseROMLayout&) = delete;
    BaseROMLayout& operator=(const BaseROMLayout&) = delete;

    virtual void loadLayout() = 0;
    // Does nothing here; a subclass may store the data in its camera.
    virtual void setDiagnosticData(DiagnosticData data);

    // The delay of the first (second) phase-delay table for the configuration's frame rate and camera mode.
    int16_t getPhaseDelay(const Utils::SmartPtr<DepthBaseConfiguration>& configuration) const;
    int16_t getPhaseDelay2(const Utils::SmartPtr<DepthBaseConfiguration>& configuration) const;
    ROM::AccelerometerData getAccelerometerCalibration() const { return m_accelerometerCalibration; }
    ImageRegistrationCalibration getImageRegistrationCalibration() const { return m_imageRegistration; }
    std::string getProductionID() const { return m_productionId; }
    std::string getSerialNumber() const { return m_serialNumber; }
    uint16_t getPrvNumber() const { return m_prvNumber; }
    uint16_t getVersion() const { return m_version; }
    TemperatureCalibration getTemperatureCalibration() const { return m_temperatureCalibration; }
    TemperatureCompensation getTemperatureCompensation() const { return m_temperatureCompensation; }
    DiagnosticData getDiagnosticData() const { return m_diagnosticData; }

    bool hasPhaseDelay() const { return m_hasPhaseDelay; }
    bool hasPhaseDelay2() const { return m_hasPhaseDelay2; }
    bool hasAccelerometerCalibration() const { return m_hasAccelerometerCalibration; }
    bool hasImageRegistrationCalibration() const { return m_hasImageRegistrationCalibration; }
    bool hasSerialNumber() const { return m_hasSerialNumber; }
    bool hasProductionID() const { return m_hasProductionID; }
    bool hasPrvNumber() const { return m_hasPrvNumber; }
    bool hasTemperatureCalibration() const { return m_hasTemperatureCalibration; }

protected:
    // The fields take a member prefix because the getters carry their names.
    Core::DescriptorStore* m_descriptorStore;
    std::string m_productionId;
    uint16_t m_prvNumber = 0;
    std::string m_serialNumber;
    ImageRegistrationCalibration m_imageRegistration;
    ROM::AccelerometerData m_accelerometerCalibration{0.0F, 0.0F, 0.0F};
    CalibrationData m_phaseDelay{0, 0};
    CalibrationData m_phaseDelay2{0, 0};
    TemperatureCalibration m_temperatureCalibration;
    TemperatureCompensation m_temperatureCompensation;
    DiagnosticData m_diagnosticData;
    bool m_hasPhaseDelay = false;
    bool m_hasPhaseDelay2 = false;
    bool m_hasAccelerometerCalibration = false;
    bool m_hasImageRegistrationCalibration = false;
    bool m_hasSerialNumber = false;
    bool m_hasProductionID = false;
    bool m_hasPrvNumber = false;
    bool m_hasTemperatureCalibration = false;
    // The layout version of the camera's ROM.
    uint16_t m_version = 0;
};

} // namespace Kestravion::IO
