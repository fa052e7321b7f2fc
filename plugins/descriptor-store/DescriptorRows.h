// The row types of the descriptor tables: constexpr aggregates that hold every field of a node descriptor,
// of its configurations and of its command lists, which the generic builders make into records.
#pragma once

#include "plugin-framework/GUID.h"
#include "plugin-framework/ImplTypeRegistry.h"
#include "plugin-framework/configurations/FourCC.h"
#include "plugin-framework/descriptors/DescriptorValueRecords.h"
#include "plugin-framework/requests/UVCCommandRequest.h"
#include "rom/calibration/CalibrationAlgorithms.h"
#include "rom/records/SystemInfoTypes.h"

#include "include/Kestravion/EnumerationValues.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <stdexcept>
#include <string_view>
#include <variant>

// A table file (tables/) is nothing but rows of these types. A member without an initialiser must be given
// by every row (g++ warns about a designated list that leaves one out, and the release build treats that as
// an error); a member with one takes what the record's constructor would give when a row leaves it out.
namespace Kestravion::Plugin {

// Marks a list that a descriptor holds without entries, as against one it does not hold at all.
struct EmptyRows
{};
inline constexpr EmptyRows emptyRows{};

// A list of rows that a descriptor may or may not hold: absent when left out, present and empty from
// emptyRows, present from an array of rows (the array, not a temporary: the rows must outlive the table).
template <typename Row>
class RowList
{
public:
    constexpr RowList() = default;
    constexpr RowList(EmptyRows)
        : m_present(true)
    {}
    template <std::size_t N>
    constexpr RowList(const Row (&rows)[N])
        : m_rows(rows)
        , m_present(true)
    {}
    template <std::size_t N>
    constexpr RowList(const std::array<Row, N>& rows)
        : m_rows(rows)
        , m_present(true)
    {}
    template <std::size_t N>
    RowList(const std::array<Row, N>&&) = delete;

    constexpr bool present() const { return m_present; }
    constexpr std::span<const Row> rows() const { return m_rows; }

private:
    std::span<const Row> m_rows;
    bool m_present = false;
};

// The GUID the implementation registry holds under name; an unknown name does not compile.
consteval GUID registryGUID(std::string_view name)
{
    return findImplTypeRegistryEntry(name).guid;
}

// What every node descriptor holds: its key, the camera it belongs to and the plug-ins that serve it.
struct NodeIdentity
{
    uint32_t vendorId;
    uint32_t productId;
    uint32_t revision;
    uint32_t interface;
    int32_t maxParentLevel;
    int32_t model;
    // The implementation id: the camera's product GUID and family name.
    GUID productGUID;
    std::string_view implType;
    GUID nodeImplGUID;
    GUID avDeviceImplGUID;
    bool backwardCompatible;
    uint32_t revisionGranularity;
};

// The command records a table may hold, in list order.
struct UVCCommandRow
{
    IO::UVCPrefix prefix;
    uint32_t address;
    uint32_t value;
};

struct I2CCommandRow
{
    uint32_t slaveAddress;
    uint32_t registerAddress;
    uint32_t value;
    uint32_t addressLength;
    uint32_t valueLength;
};

struct FirmwareUploadRow
{
    std::string_view fileName;
};

using CommandRow = std::variant<UVCCommandRow, I2CCommandRow, FirmwareUploadRow>;

// The short forms a table writes its commands in: uvc(prefix, address, value) and so on.
// Values that no executing plug-in accepts do not compile.
consteval CommandRow uvc(int32_t prefix, uint32_t address, uint32_t value)
{
    if (prefix < IO::UVC_PREFIX_BRIDGE_REGISTER || prefix > IO::UVC_PREFIX_BOARD_PIN)
        throw std::invalid_argument("a UVC command's prefix is 0 to 12");
    return UVCCommandRow{static_cast<IO::UVCPrefix>(prefix), address, value};
}

consteval CommandRow i2c(uint32_t slaveAddress, uint32_t registerAddress, uint32_t value,
                         uint32_t addressLength, uint32_t valueLength)
{
    if (addressLength < 1 || addressLength > 2 || valueLength < 1 || valueLength > 4)
        throw std::invalid_argument("an I2C register has a 1- or 2-byte address and a 1- to 4-byte value");
    return I2CCommandRow{slaveAddress, registerAddress, value, addressLength, valueLength};
}

consteval CommandRow firmwareUpload(std::string_view fileName)
{
    return FirmwareUploadRow{fileName};
}

struct CyclicErrorCorrectionRow
{
    ROM::CyclicErrorAlgorithmID algorithm = ROM::CYCLIC_ERROR_NONE;
    std::span<const float> coefficients{};
};

struct GradientDistortionCorrectionRow
{
    ROM::GradientDistortionAlgorithmID algorithm = ROM::GRADIENT_DISTORTION_NONE;
    std::span<const float> coefficients{};
};

// One depth configuration, in the order its builder sets the fields.
struct DepthConfigurationRow
{
    // Set last, over the name the setters generate.
    std::string_view name;
    FrameFormat frameFormat;
    int32_t framerate;
    DepthNodeEnumerationValues::CameraMode cameraMode;
    bool saturation;
    Core::FourCCs fourCC;
    uint16_t sectionUID;
    int16_t phaseDelayOffset;
    bool dealiasing = false;
    bool autoswitch = false;
    int32_t frameAccumulationCount = 1;
    // In MHz.
    float modulationFrequency1 = 0.0F;
    float modulationFrequency2 = 0.0F;
    std::span<const uint16_t> calibrationUIDs;
    ROM::LensType lensType = ROM::LENS_TYPE_INVALID;
    ROM::SensorType sensorType = ROM::SENSOR_TYPE_INVALID;
    ROM::IlluminationType illuminationType = ROM::ILLUMINATION_TYPE_INVALID;
    CyclicErrorCorrectionRow cyclicErrorCorrection1{};
    GradientDistortionCorrectionRow gradientDistortionCorrection1{};
    CyclicErrorCorrectionRow cyclicErrorCorrection2{};
    GradientDistortionCorrectionRow gradientDistortionCorrection2{};
    std::span<const CommandRow> commands{};
    // The default of every profile is this configuration object itself; at most one per descriptor.
    bool isDefault = false;
};

struct ROMElementRow
{
    uint64_t id;
    Core::ROMElement element;
};

struct SensorNameRow
{
    uint32_t id;
    std::string_view name;
};

struct DepthRow
{
    NodeIdentity node;
    uint64_t depthCapabilities;
    uint64_t depthFlags;
    RowList<ROMElementRow> romElements{};
    std::optional<ExtrinsicParametersInternal> extrinsics{};
    ConfidenceThresholdRange confidenceThresholdRange;
    RowList<SensorNameRow> sensorNames{};
    std::optional<DriftCompensation> driftCompensation{};
    uint32_t imuLedCount = 0;
    std::string_view firmwareFileName{};
    RowList<CameraIntrinsics> depthIntrinsics{};
    RowList<CameraIntrinsics> colorIntrinsics{};
    RowList<OverheatingThreshold> overheatingThresholds{};
    float processingFactor = 0.0F;
    std::span<const std::array<float, 3>> processingPoints{};
    RowList<CommandRow> preCommonSettings{};
    // The default-configuration list is present when one configuration is marked as the default.
    RowList<DepthConfigurationRow> configurations{};
    RowList<CommandRow> postCommonSettings{};
    RowList<CommandRow> stopCommonSettings{};
};

struct ColorConfigurationRow
{
    FrameFormat frameFormat;
    int32_t framerate;
    PowerLineFrequency powerLineFrequency;
    CompressionType compressionType;
};

struct ColorRow
{
    NodeIdentity node;
    uint64_t colorFlags;
    uint64_t cameraControlsFlags;
    CameraControls defaultCameraControls;
    // Profiles 0, 1 and 2; each becomes an object of its own.
    std::array<ColorConfigurationRow, 3> defaultConfigurations;
    std::span<const ColorConfigurationRow> configurations;
};

struct AudioConfigurationRow
{
    int32_t channels;
    int32_t bitsPerSample;
    int32_t sampleRate;
};

struct AudioRow
{
    NodeIdentity node;
    // Profiles 0, 1 and 2; each becomes an object of its own.
    std::array<AudioConfigurationRow, 3> defaultConfigurations;
    std::span<const AudioConfigurationRow> configurations;
};

// A placeholder for a camera revision that is recognised but cannot be driven: the common fields only.
struct UnsupportedRow
{
    NodeIdentity node;
};

// One row of any kind, as the call-order table and the test stores list them.
using NodeRow = std::variant<const DepthRow*, const ColorRow*, const AudioRow*, const UnsupportedRow*>;

// The same default for profiles 0, 1 and 2.
template <typename Row>
consteval std::array<Row, 3> everyProfile(const Row& row)
{
    return {row, row, row};
}

// A descriptor that differs from another only in the revision of its key.
template <typename Row>
consteval Row withRevision(Row row, uint32_t revision)
{
    row.node.revision = revision;
    return row;
}

} // namespace Kestravion::Plugin
