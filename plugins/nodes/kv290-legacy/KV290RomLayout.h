// The legacy KV290 camera ROM: the layout version, the phase calibration word and the hardware information
// bytes that the older boards keep at fixed places, for ROMs without the tagged container.
#pragma once

#include "plugins/common/fx2/FX2SerialNumber.h"
#include "plugins/common/rom-layout/ROMLayoutInterface.h"
#include "rom/calibration/BaseROMLayout.h"

#include <cstdint>

namespace Kestravion::Core {
class DescriptorStore;
} // namespace Kestravion::Core

namespace Kestravion::Plugin {

// The system calibration of a legacy board: the built-in depth intrinsics of the lens (three for lens 0, one
// for lens 1; none and a WARNING "getSystemCalibration_fallback: Unsupported Lens Type %" for any other),
// identity extrinsics, every source the implementation.
ImageRegistrationCalibration getSystemCalibration_fallback(int lensType);

// Read once, at construction, through readROM and the descriptor's ROM elements 11 (marker 0xAA55 and the
// version word), 0 (the phase word of a versioned ROM; 0xFFFE holds it otherwise) and 10 (hardware bytes: 4
// and 5 equal to 1 mark sensor and lens type 0). A missing element or an I/O failure of elements 0 and 10
// only warns; a failure reading the marker, the version or the word at 0xFFFE leaves the constructor. Every
// setter refuses with NotSupportedPluginException and touches nothing.
//
// Threads: built under the node's mutex; read-only afterwards, so its getters run on any thread.
class KV290RomLayout : public IO::BaseROMLayout, public ROMLayoutInterface
{
public:
    KV290RomLayout(Core::DescriptorStore* store, ROMReader readROM);
    ~KV290RomLayout() override;

    void loadLayout() override;

    // The phase word as first phase offset for the short-range uids 0x101-0x104; a second frequency other
    // than 0 (NaN included) warns and answers the default.
    ROM::Configuration getCalibration(uint16_t uid, float frequency1, float frequency2) const;
    // A single-frequency calibration.
    ROM::Configuration getCalibration(uint16_t uid) override;
    void setCalibration(uint16_t uid, ROM::Configuration calibration) override;
    ImageRegistrationCalibration getSystemCalibration() const override;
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

    uint16_t layoutVersion() const { return m_layoutVersion; }
    uint16_t phaseCalibration() const { return m_phaseCalibration; }

private:
    void readLayoutVersion();
    void readPhaseCalibration();
    void readHardwareInfo();
    uint16_t readWord(uint32_t address) const;

    ROMReader m_readROM;
    uint16_t m_layoutVersion = 0;
    uint16_t m_phaseCalibration = 0;
    ROM::LensType m_lensType = ROM::LENS_TYPE_INVALID;
    ROM::SensorType m_sensorType = ROM::SENSOR_TYPE_INVALID;
};

} // namespace Kestravion::Plugin
