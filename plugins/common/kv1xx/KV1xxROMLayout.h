// The item readers and EEPROM record formats that the ROM layouts of the KV1xx depth cameras share.
#pragma once

#include "plugin-framework/descriptors/DescriptorValueRecords.h"
#include "rom/calibration/BaseROMLayout.h"

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <vector>

namespace Kestravion::Plugin {

class KV1xxEEPROM;

// Each reader fills one item of the base layout from the camera's EEPROM and sets its flag. Items sit in the
// ROM elements the node descriptor maps (ids below), the image registration at fixed addresses. An element
// the descriptor does not define costs its item with a warning (element 12 silently gives the default PRV
// number; element 7 missing throws the store's NotSupportedPluginException). EEPROM read failures
// (Plugin::IOPluginException, time-outs) pass to the caller. The bytes themselves are outside input: a
// length, count or frame format that does not fit its element or area ends that item with a warning and
// the load goes on; nothing is read outside the element.
//
// A reload runs the readers again on the same object: an item is replaced only when it is read again.
//
// Threads: loaded on the node's thread with the device open; the EEPROM takes the chip's lock per read.
class KV1xxROMLayout : public IO::BaseROMLayout
{
public:
    enum ElementId : uint64_t
    {
        PHASE_CALIBRATION_ELEMENT = 0,
        PRODUCTION_ID_ELEMENT = 3,
        SERIAL_NUMBER_ELEMENT = 4,
        ACCELEROMETER_CALIBRATION_ELEMENT = 5,
        TEMPERATURE_CALIBRATION_ELEMENT = 6,
        TEMPERATURE_COMPENSATION_ELEMENT = 7,
        DIAGNOSTIC_BLOCK0_ELEMENT = 8,
        DIAGNOSTIC_BLOCK1_ELEMENT = 9,
        PRV_NUMBER_ELEMENT = 12,
    };

    // The image-registration area.
    static constexpr uint32_t s_depthCountAddress = 0xF100;
    static constexpr uint32_t s_colorCountAddress = 0xF200;
    static constexpr uint32_t s_extrinsicsAddress = 0xF500;
    static constexpr uint32_t s_intrinsicsRecordSize = 37;
    static constexpr uint32_t s_extrinsicsRecordSize = 56;

    // store: the node's store with its depth descriptor selected; eeprom: the camera's, not owned (the node
    // keeps both alive while the layout lives). defaultPrvNumber: the USB revision, the PRV number of a
    // camera whose ROM holds none.
    KV1xxROMLayout(Core::DescriptorStore* store, KV1xxEEPROM* eeprom, uint16_t defaultPrvNumber);
    ~KV1xxROMLayout() override;

    // The data of the tagged element (marker 0xAA55, CRC-16 of length and data, length, data) at element;
    // throws the TaggedElementException family, and what the EEPROM throws.
    std::vector<uint8_t> readTaggedElement(const Core::ROMElement& element);

    virtual void readSerialNumber();
    void readPhaseCalibration();
    void readProductionID();
    void readPrvNumber();
    void readAccelerometerCalibration();
    void readTemperatureCalibration();
    void readTemperatureCompensation();
    void readDiagnosticData();
    virtual void readImageRegistration() = 0;

    // The descriptor's default intrinsics and extrinsics (translation in metres) into record; with a warning
    // and record unchanged when the descriptor lacks any of them.
    void loadDefaultImageRegistration(ImageRegistrationCalibration& record);

protected:
    // Reads the counts and, when both are valid, the records of the image-registration area into record
    // (translation in metres, rotation as stored) and answers true: the caller corrects and stores it. False
    // when the item is done: a count of 0xFF (never calibrated) logs notCalibratedWarnings and stores the
    // descriptor's defaults; a count or frame format that cannot be is logged and stores nothing.
    bool readRegistrationArea(ImageRegistrationCalibration& record,
                              std::initializer_list<const char*> notCalibratedWarnings);
    // An identity record with empty lists.
    static ImageRegistrationCalibration emptyRegistration();

    // The element of that id, or none after logging failureWarning as a warning.
    std::optional<Core::ROMElement> findElement(uint64_t id, const char* failureWarning) const;
    std::vector<uint8_t> readConfiguration(uint32_t address, uint32_t length);
    std::vector<uint8_t> readFirmware(uint32_t address, uint32_t length);
    // The characters at even offsets 2, 4, ... below length of a USB string descriptor's bytes.
    static std::string lowBytesOfString(const std::vector<uint8_t>& descriptor, uint32_t length);
    // A USB string descriptor (length L, type 3, 16-bit characters) in the element of that id, its text read
    // from the firmware memory and its two header bytes from the configuration memory or the firmware one.
    // An undefined element logs failureWarning and leaves text and flag; otherwise text is emptied, and set
    // with flag only for a header of L > 3 and type 3 whose L bytes fit in the element.
    void readStringDescriptor(uint64_t id, const char* failureWarning, bool headerFromConfiguration,
                              std::string& text, bool& flag);
    // The phase-delay table of the 16-bit values in element, read from the configuration memory; a table of
    // fewer than four values leaves the item as it was, with a warning.
    void readPhaseTable(const Core::ROMElement& element);

    KV1xxEEPROM* m_eeprom;
    uint16_t m_defaultPrvNumber;
};

} // namespace Kestravion::Plugin
