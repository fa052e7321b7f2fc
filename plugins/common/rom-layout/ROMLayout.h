// The generic tagged ROM layout of the depth node plug-ins: identity, system calibration, per-configuration
// calibrations and overheating diagnostics, read once from the ROM sections and written back section by
// section.
#pragma once

#include "plugins/common/rom-layout/ROMLayoutInterface.h"
#include "rom/calibration/AccelerometerData.h"
#include "rom/calibration/SystemCalibration.h"
#include "rom/records/DiagnosticData.h"
#include "rom/sections/Object.h"

#include <cstdint>
#include <map>
#include <memory>

namespace Kestravion::Core {
class DepthNodeInterface;
} // namespace Kestravion::Core

namespace Kestravion::ROM {
class Accessor;
class ChunkedMemoryManager;
class Container;
class ROM;
} // namespace Kestravion::ROM

namespace Kestravion::Plugin {

// Section uids: 1 system info, 2 system calibration, 3 and 4 the two diagnostic copies, every other uid the
// calibration of the depth configuration with that section uid. Every section is written with flags 1.
//
// Where the ROM lacks an object (or is not initialised at all) the layout answers the object factory's
// value, and failing that the built-in defaults of createROMObject. Getters answer from memory and never
// touch the camera. A write that fails passes its plug-in exception on and leaves the cache as it was.
//
// No lock and no thread: the owning node uses it from one thread at a time (initialize, then the depth node
// server's calls).
class ROMLayout : public ROMLayoutInterface
{
public:
    ROMLayout();
    ~ROMLayout() override;
    ROMLayout(const ROMLayout&) = delete;
    ROMLayout& operator=(const ROMLayout&) = delete;

    // Opens the ROM stack over the node's readROM and writeROM for the region [start, end); true when the
    // camera's ROM is initialised. A null factory stands for createROMObject. Called once, right after
    // construction. A region that is empty or smaller than one chunk is ArgumentPluginException.
    bool initialize(Core::DepthNodeInterface& node, uint32_t start, uint32_t end, uint32_t chunk,
                    bool headerAtStart, ROM::ObjectFactory factory, void* context);
    // The same over any raw access of that region (the tests' in-memory ROM, the fuzz target).
    bool initialize(std::unique_ptr<ROM::Accessor> accessor, uint32_t start, uint32_t end, uint32_t chunk,
                    bool headerAtStart, ROM::ObjectFactory factory, void* context);

    // A uid the ROM holds no calibration for logs a WARNING on every call and answers the factory's
    // calibration, which is not kept.
    ROM::Configuration getCalibration(uint16_t uid) override;
    void setCalibration(uint16_t uid, ROM::Configuration calibration) override;
    // Translations in metres here, in millimetres in the ROM. A resolution without a frame format passes
    // FrameFormat_fromResolution's ArgumentPluginException on.
    ImageRegistrationCalibration getSystemCalibration() const override;
    // Stores the accelerometer calibration as (0, 0, 0).
    void setSystemCalibration(const ImageRegistrationCalibration& calibration) override;
    uint16_t getPrvNumber() const override;
    void setPrvNumber(uint16_t prvNumber) override;
    std::string getProductionId() const override;
    void setProductionId(const std::string& productionId) override;
    ROM::LensType getLensType() const override;
    void setLensType(ROM::LensType type) override;
    ROM::SensorType getSensorType() const override;
    void setSensorType(ROM::SensorType type) override;
    ROM::IlluminationType getIlluminationType() const override;
    void setIlluminationType(ROM::IlluminationType type) override;
    ROM::DiffuserType getDiffuserType() const override;
    void setDiffuserType(ROM::DiffuserType type) override;
    ROM::SystemInfo getSystemInfo() const override;

    virtual ROM::AccelerometerData getAccelerometerCalibration() const;
    virtual DiagnosticData getDiagnosticData() const;
    // Writes both diagnostic copies only when the data are loaded (status neither 0 nor 3) and changed.
    virtual void setDiagnosticData(DiagnosticData data);
    // With the system-info data marked user-changed, guid replaces the GUID in them before the write.
    virtual void writeSystemInfo(const ROM::SystemInfo& info, GUID guid);

private:
    void loadSystemInfo();
    void loadSystemCalibration();
    void loadCalibrations();
    void loadDiagnosticData();
    // The object of uid, or none when the ROM has no such section.
    std::unique_ptr<ROM::Object> findObject(uint16_t uid) const;
    // The one scheme of the system-info setters: change is applied to the stored (or a default) system info
    // and returns the changed part's source field.
    template <typename Change>
    void changeSystemInfo(Change change);

    std::unique_ptr<ROM::Accessor> m_accessor;
    std::unique_ptr<ROM::ChunkedMemoryManager> m_memoryManager;
    std::unique_ptr<ROM::Container> m_container;
    std::unique_ptr<ROM::ROM> m_rom;
    ROM::SystemInfo m_systemInfo;
    ROM::SystemCalibration m_systemCalibration;
    std::map<uint16_t, ROM::Configuration> m_calibrations;
    DiagnosticData m_diagnosticData;
    ROM::ObjectFactory m_factory = nullptr;
    void* m_factoryContext = nullptr;
};

} // namespace Kestravion::Plugin
