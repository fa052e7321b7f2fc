// The generic tagged ROM layout over in-memory ROM regions written from the byte formats, without a camera.
#include "emulation/TaggedRomImage.h"
#include "plugin-framework/PluginException.h"
#include "plugins/common/rom-layout/ROMLayout.h"
#include "rom/records/Diagnostic.h"
#include "support/WarningLog.h"
#include "tests/rom/MemoryAccessor.h"

#include <gtest/gtest.h>

#include <cstring>
#include <optional>

namespace Kestravion::Plugin {
namespace {

using Emulation::TaggedRomImage;
using Emulation::TaggedRomPayload;
using Emulation::TaggedRomSection;

// The KV17Xv3 cameras' region: 0xF000 to 0xFFFE, chunks of 100 bytes, the header at its end.
const Emulation::TaggedRomRegion s_region{0xF000, 0xFFF, 100, false};
// No test stores 77 in a ROM, so reading it back proves that the value came from the factory.
constexpr uint16_t s_factoryPrv = 77;
// Its Data1, 0xd25f26a0, differs from the 0x01020304 of the GUID that the write test starts from,
// so comparing Data1 alone tells the two apart.
constexpr GUID s_nodeGuid = parseGUID("d25f26a0-ccc4-48ac-90f4-016f9eaa3ed2");

// Objects a node's factory would make from its descriptor, marked so that a test sees where a value came
// from: the PRV number 77, a calibration whose first phase offset is its uid.
std::unique_ptr<ROM::Object> markedFactory(void*, ROM::ContainerSectionType type, uint16_t uid)
{
    // Only the two types whose origin the tests must recognise are marked. For uid 12 the
    // calibration's first phase offset is 12, while the tests store offsets that differ from the
    // uid. Other types get the ordinary default object.
    switch (type) {
    case ROM::ContainerSectionType::SystemInfo: {
        auto info = std::make_unique<ROM::SystemInfo>();
        info->systemInfoData.setPrvNumber(s_factoryPrv);
        return info;
    }
    case ROM::ContainerSectionType::Configuration: {
        auto calibration = std::make_unique<ROM::Configuration>();
        calibration->m_phaseOffset1 = ROM::PhaseOffset(static_cast<int16_t>(uid));
        return calibration;
    }
    default:
        return ROM::createROMObject(nullptr, type, uid);
    }
}

// The types used in these tests are 1 for system information, 2 for system calibration, 3 for a
// configuration and 4 for diagnostic counters.
TaggedRomSection section(uint16_t uid, uint8_t type, const TaggedRomPayload& payload)
{
    return {uid, type, 1, payload.bytes()};
}

// Decodes a big-endian float: the bytes 41 C8 00 00 become 0x41C80000, which is 25.0. The offset
// is not checked, so the caller must make sure that four bytes are there.
float floatAt(const std::vector<uint8_t>& data, std::size_t offset)
{
    // Each byte is widened to 32 unsigned bits before its shift. Left as uint8_t it would be
    // promoted to a signed int, and a first byte of 0x80 or more shifted by 24 would reach the
    // sign bit.
    const uint32_t bits = uint32_t{data[offset]} << 24 | uint32_t{data[offset + 1]} << 16 |
                          uint32_t{data[offset + 2]} << 8 | data[offset + 3];
    float value = 0;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

class TaggedROMLayoutTest : public ::testing::Test
{
protected:
    // Loads a layout (the fixture's unless another is given) over a region holding sections, or over an
    // erased region.
    bool load(const std::vector<TaggedRomSection>& sections, bool formatted = true,
              ROMLayout* target = nullptr)
    {
        // An erased region is all 0xFF and holds no header, which is how the tests present a ROM
        // that was never formatted.
        std::vector<uint8_t> bytes = formatted ? TaggedRomImage::write(s_region, sections)
                                               : std::vector<uint8_t>(s_region.size, 0xFF);
        EXPECT_EQ(bytes.size(), s_region.size);
        auto memory = std::make_unique<Kestravion::Test::MemoryAccessor>(s_region.base, std::move(bytes));
        // The raw pointer is taken before the move hands the memory to the layout. It is valid
        // only while that layout keeps the memory, and each load replaces it, so after loading a
        // fresh layout it refers to that one's bytes.
        accessor = memory.get();
        // The end passed is one past the last byte: 0xF000 + 0xFFF = 0xFFFF. The result of
        // initialize is returned, so a test can tell a formatted region from an erased one.
        return (target ? *target : layout)
                .initialize(std::move(memory), s_region.base, s_region.base + s_region.size,
                            s_region.chunkSize, s_region.headerAtStart, markedFactory, nullptr);
    }

    // The sections as the ROM now holds them, read by the format reader.
    std::vector<TaggedRomSection> stored() const
    {
        std::optional<std::vector<TaggedRomSection>> sections =
                TaggedRomImage::read(s_region, accessor->bytes());
        // A fatal ASSERT cannot be used in a function that returns a value, so the failure is
        // recorded and value_or supplies an empty list instead of reading an empty optional.
        EXPECT_TRUE(sections.has_value());
        return sections.value_or(std::vector<TaggedRomSection>{});
    }

    // Gives a copy of the first section with this uid, or nullopt if there is none. It works on
    // the raw bytes and not through the layout, so a value that only reached the layout's cache is
    // not found.
    std::optional<TaggedRomSection> storedSection(uint16_t uid) const
    {
        for (const TaggedRomSection& entry : stored()) {
            if (entry.uid == uid)
                return entry;
        }
        return std::nullopt;
    }

    Kestravion::Test::WarningLog log{Kestravion::Test::WarningLog::ExceptionLines::Skipped};
    ROMLayout layout;
    // Null until load has run; tests use it only after that.
    Kestravion::Test::MemoryAccessor* accessor = nullptr;
};

TEST_F(TaggedROMLayoutTest, UninitialisedROMAnswersTheFactoryAndWarnsOnEveryCalibration)
{
    // The load reports failure, yet the layout must stay usable: the getters below answer from the
    // factory or with a not-loaded status.
    EXPECT_FALSE(load({}, false));
    EXPECT_EQ(layout.getSystemInfo().systemInfoData.getPrvNumber(), s_factoryPrv);
    EXPECT_EQ(layout.getDiagnosticData().getStatus(), DiagnosticData::DIAGNOSTIC_DATA_NOT_LOADED);
    // Two calls must give two warnings, so the default may not be remembered in a way that
    // silences the second one.
    for (int call = 0; call < 2; ++call)
        EXPECT_EQ(layout.getCalibration(12).m_phaseOffset1.value, 12);
    const std::string warning =
            "Couldn't find matching calibration for 12 - using default calibration value instead";
    EXPECT_EQ(log.warnings(), (std::vector<std::string>{warning, warning}));
    // Finding an erased ROM must not make the layout format it.
    EXPECT_EQ(accessor->writes(), 0U);
    EXPECT_EQ(accessor->accessesOutsideRegion(), 0U);
}

TEST_F(TaggedROMLayoutTest, MissingSystemInfoSectionTakesTheFactorysAndStillLoads)
{
    // The stored offset is 5 where the factory would give 10 for this uid, so the last check
    // proves that the stored calibration was used.
    EXPECT_TRUE(load({section(10, 3, TaggedRomPayload().phaseOffset(1, 5))}));
    EXPECT_EQ(layout.getPrvNumber(), s_factoryPrv);
    EXPECT_EQ(layout.getCalibration(10).m_phaseOffset1.value, 5);
}

TEST_F(TaggedROMLayoutTest, StoredIdentityAndTypesAreRead)
{
    const std::vector<uint8_t> guid{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    EXPECT_TRUE(load({section(1, 1,
                              TaggedRomPayload()
                                      .systemInfoData(guid, 0x1234, "KV-17")
                                      .typeNumber(0x04, 1)
                                      .typeNumber(0x06, 3))}));
    EXPECT_EQ(layout.getPrvNumber(), 0x1234);
    EXPECT_EQ(layout.getProductionId(), "KV-17");
    EXPECT_EQ(layout.getLensType(), ROM::LENS_TYPE_NEWMAX_KV_8365A);
    EXPECT_EQ(layout.getIlluminationType(), ROM::ILLUMINATION_TYPE_RUNA_59X45);
    // The section holds two type numbers, read as lens and illumination, and none for the sensor,
    // which must therefore read as invalid.
    EXPECT_EQ(layout.getSensorType(), ROM::SENSOR_TYPE_INVALID);
    EXPECT_EQ(layout.getSystemInfo().systemInfoData.getGUID().Data1, 0x01020304U);
}

TEST_F(TaggedROMLayoutTest, OnlyConfigurationSectionsOutsideUids1To4BecomeCalibrations)
{
    std::vector<TaggedRomSection> sections{section(0, 3, TaggedRomPayload().phaseOffset(1, 40)),
                                           section(9, 1, TaggedRomPayload().phaseOffset(1, 90))};
    // If one of these sections were taken as a calibration, its uid would read 300 instead of the
    // factory's 1 to 4.
    for (uint16_t uid = 1; uid <= 4; ++uid)
        sections.push_back(section(uid, 3, TaggedRomPayload().phaseOffset(1, 300)));
    EXPECT_TRUE(load(sections));
    // Uid 0 is an ordinary calibration uid: the stored 40 is returned where the factory would give
    // 0, and no warning may name it.
    EXPECT_EQ(layout.getCalibration(0).m_phaseOffset1.value, 40);
    for (const std::string& warning : log.warnings())
        EXPECT_EQ(warning.find("calibration for 0 "), std::string::npos) << warning;
    // A section of another type under a configuration uid is no calibration either.
    for (const uint16_t uid : {1, 2, 3, 4, 9})
        EXPECT_EQ(layout.getCalibration(uid).m_phaseOffset1.value, uid) << uid;
}

// The two flags say which of the copies, sections 3 and 4, the ROM holds; the rest is what must be
// read from it.
struct DiagnosticCase
{
    bool first;
    bool second;
    uint8_t soft;
    uint8_t hard;
    DiagnosticData::DiagnosticDataStatus status;
};

TEST_F(TaggedROMLayoutTest, DiagnosticCopiesGiveCountersAndStatus)
{
    // The copies differ on purpose to show which one is used. With both present the first one's 3
    // and 4 win and the status is still valid; the second one's 7 and 8 appear only when the first
    // is absent.
    const DiagnosticCase cases[] = {
            {true, true, 3, 4, DiagnosticData::DIAGNOSTIC_DATA_VALID},
            {true, false, 3, 4, DiagnosticData::DIAGNOSTIC_DATA_PARTIALLY_CORRUPTED},
            {false, true, 7, 8, DiagnosticData::DIAGNOSTIC_DATA_PARTIALLY_CORRUPTED},
            {false, false, 0, 0, DiagnosticData::DIAGNOSTIC_DATA_UNAVAILABLE},
    };
    for (const DiagnosticCase& entry : cases) {
        std::vector<TaggedRomSection> sections;
        if (entry.first)
            sections.push_back(section(3, 4, TaggedRomPayload().overheating(3, 4)));
        if (entry.second)
            sections.push_back(section(4, 4, TaggedRomPayload().overheating(7, 8)));
        ROMLayout fresh;
        ASSERT_TRUE(load(sections, true, &fresh));
        const DiagnosticData data = fresh.getDiagnosticData();
        EXPECT_EQ(data.getSoftOverheatingCount(), entry.soft) << entry.first << entry.second;
        EXPECT_EQ(data.getHardOverheatingCount(), entry.hard) << entry.first << entry.second;
        EXPECT_EQ(data.getStatus(), entry.status) << entry.first << entry.second;
        // Reading a ROM with one copy or none must not write the lost copy back.
        EXPECT_EQ(accessor->writes(), 0U);
    }
    EXPECT_TRUE(log.contains("WARNING:", "readDiagnosticData: diagnostic blocks not present"));
}

TEST_F(TaggedROMLayoutTest, DiagnosticDataIsWrittenOnlyWhenLoadedAndChanged)
{
    ASSERT_TRUE(load({section(3, 4, TaggedRomPayload().overheating(1, 1)),
                      section(4, 4, TaggedRomPayload().overheating(1, 1))}));
    DiagnosticData unavailable(5, 6, DiagnosticData::DIAGNOSTIC_DATA_UNAVAILABLE);
    // The increment marks the data as changed, so only its unavailable status can keep it from
    // being written.
    unavailable.incSoftOverheatingCount();
    layout.setDiagnosticData(unavailable);
    // These counters differ from the stored 1 and 1 but were never incremented. A change is thus
    // what the object records of itself, not a difference from the ROM.
    layout.setDiagnosticData(DiagnosticData(5, 6, DiagnosticData::DIAGNOSTIC_DATA_VALID));
    EXPECT_EQ(accessor->writes(), 0U);

    DiagnosticData changed = layout.getDiagnosticData();
    changed.incHardOverheatingCount();
    layout.setDiagnosticData(changed);
    // One call has to update both copies. Each holds the soft count and then the hard count, one
    // byte each, so raising the hard count from 1 gives {1, 2}.
    for (const uint16_t uid : {3, 4}) {
        const std::optional<TaggedRomSection> copy = storedSection(uid);
        ASSERT_TRUE(copy.has_value()) << uid;
        const std::vector<Emulation::TaggedRomBlock> blocks = TaggedRomImage::blocks(copy->payload);
        ASSERT_EQ(blocks.size(), 1U);
        EXPECT_EQ(blocks[0].data, (std::vector<uint8_t>{1, 2}));
    }
    EXPECT_EQ(layout.getDiagnosticData().getHardOverheatingCount(), 2);
}

TEST_F(TaggedROMLayoutTest, WriteSystemInfoPutsTheNodesGuidOnlyIntoUserChangedData)
{
    const GUID original = parseGUID("01020304-0506-0708-090a-0b0c0d0e0f10");
    for (const ROM::ObjectSource source : {ROM::OBJECT_SOURCE_DEVICE, ROM::OBJECT_SOURCE_USER}) {
        ROMLayout fresh;
        ASSERT_TRUE(load({}, true, &fresh));
        ROM::SystemInfo info;
        info.systemInfoData = ROM::SystemInfoData(original, 9, "P1");
        info.systemInfoDataSource = source;
        // The lens type is marked as the user's in both rounds, so there is a user change to write
        // even when the system data comes from the device. The choice of GUID must depend on the
        // source of the system data alone.
        info.lensType = ROM::LENS_TYPE_L7P_QK420915C;
        info.lensTypeSource = ROM::OBJECT_SOURCE_USER;
        fresh.writeSystemInfo(info, s_nodeGuid);

        const std::optional<TaggedRomSection> stored = storedSection(1);
        ASSERT_TRUE(stored.has_value());
        const std::vector<Emulation::TaggedRomBlock> blocks = TaggedRomImage::blocks(stored->payload);
        ASSERT_FALSE(blocks.empty());
        ASSERT_EQ(blocks[0].type, 0x01);
        // The GUID's first four bytes are stored with the highest first, so 01 02 03 04 reads as
        // 0x01020304.
        const uint32_t data1 = uint32_t{blocks[0].data[0]} << 24 | uint32_t{blocks[0].data[1]} << 16 |
                               uint32_t{blocks[0].data[2]} << 8 | blocks[0].data[3];
        const GUID expected = source == ROM::OBJECT_SOURCE_USER ? s_nodeGuid : original;
        EXPECT_EQ(data1, expected.Data1) << source;
        const ROM::SystemInfo cached = fresh.getSystemInfo();
        // Once written, the cached parts count as the device's, including those that came in as
        // the user's.
        EXPECT_EQ(cached.systemInfoDataSource, ROM::OBJECT_SOURCE_DEVICE);
        EXPECT_EQ(cached.lensTypeSource, ROM::OBJECT_SOURCE_DEVICE);
        EXPECT_EQ(cached.systemInfoData.getGUID().Data1, expected.Data1);
    }
}

TEST_F(TaggedROMLayoutTest, SystemCalibrationStoresMillimetresAndZeroAcceleration)
{
    // The ROM starts with an accelerometer record, so the zeros read later show that the write
    // replaced the section instead of merging into it.
    ASSERT_TRUE(load({section(2, 2, TaggedRomPayload().accelerometer(1, 2, 3))}));
    EXPECT_FLOAT_EQ(layout.getAccelerometerCalibration().getY(), 2.0F);

    ImageRegistrationCalibration record;
    record.extrinsics.T1 = 0.025F;
    record.extrinsicsSource = ROM::OBJECT_SOURCE_USER;
    CameraIntrinsics depth;
    // Only the size is set here, not the frame format; 320 by 240 must come back as QVGA.
    depth.parameters.width = 320;
    depth.parameters.height = 240;
    depth.parameters.fx = 210.5F;
    record.depthIntrinsics.push_back(depth);
    record.depthIntrinsicsSource = ROM::OBJECT_SOURCE_USER;
    layout.setSystemCalibration(record);

    const ROM::AccelerometerData acceleration = layout.getAccelerometerCalibration();
    EXPECT_EQ(acceleration.getX(), 0.0F);
    EXPECT_EQ(acceleration.getY(), 0.0F);
    EXPECT_EQ(acceleration.getZ(), 0.0F);
    const ImageRegistrationCalibration back = layout.getSystemCalibration();
    EXPECT_FLOAT_EQ(back.extrinsics.T1, 0.025F);
    EXPECT_EQ(back.extrinsicsSource, ROM::OBJECT_SOURCE_DEVICE);
    ASSERT_EQ(back.depthIntrinsics.size(), 1U);
    EXPECT_EQ(back.depthIntrinsics[0].frameFormat, FRAME_FORMAT_QVGA);
    EXPECT_FLOAT_EQ(back.depthIntrinsics[0].parameters.fx, 210.5F);

    const std::optional<TaggedRomSection> stored = storedSection(2);
    ASSERT_TRUE(stored.has_value());
    // Without this flag the loop would also pass on a section that has no extrinsics block.
    bool sawExtrinsics = false;
    for (const Emulation::TaggedRomBlock& block : TaggedRomImage::blocks(stored->payload)) {
        if (block.type == 0x12) {
            sawExtrinsics = true;
            ASSERT_EQ(block.data.size(), 48U);
            // The block is 12 floats, and offset 36 is the tenth, T1. The 0.025 set above is
            // stored multiplied by 1000, as 25.0, and the getter divides it back.
            EXPECT_FLOAT_EQ(floatAt(block.data, 36), 25.0F);
        }
        // The accelerometer's source is 0: it is not stored at all.
        EXPECT_NE(block.type, 0x21);
    }
    EXPECT_TRUE(sawExtrinsics);
}

TEST_F(TaggedROMLayoutTest, SettersWriteOnePartAndReachTheReader)
{
    ASSERT_TRUE(load({}));
    // The three setters change parts of the same system information, so each must keep what the
    // earlier ones wrote; all three values are checked after the last call.
    layout.setPrvNumber(4711);
    layout.setProductionId("LINE-9");
    layout.setSensorType(ROM::SENSOR_TYPE_OPT8241);
    EXPECT_EQ(layout.getPrvNumber(), 4711);
    EXPECT_EQ(layout.getProductionId(), "LINE-9");
    EXPECT_EQ(layout.getSystemInfo().sensorTypeSource, ROM::OBJECT_SOURCE_DEVICE);

    ROM::Configuration calibration;
    calibration.m_temperatureCalibration1 = ROM::TemperatureCalibrationData({1, 2, 3, 4, 5, 6});
    calibration.m_temperatureCalibration1Source = ROM::OBJECT_SOURCE_USER;
    layout.setCalibration(20, calibration);
    EXPECT_EQ(layout.getCalibration(20).m_temperatureCalibration1Source, ROM::OBJECT_SOURCE_DEVICE);

    // A second layout over the same bytes reads what the first wrote.
    ROMLayout reader;
    // The reader has its own memory and no marked factory, so nothing held in the first layout's
    // cache can make these checks pass.
    ASSERT_TRUE(reader.initialize(
            std::make_unique<Kestravion::Test::MemoryAccessor>(s_region.base, accessor->bytes()),
            s_region.base, s_region.base + s_region.size, 100, false, nullptr, nullptr));
    EXPECT_EQ(reader.getPrvNumber(), 4711);
    EXPECT_EQ(reader.getProductionId(), "LINE-9");
    EXPECT_EQ(reader.getSensorType(), ROM::SENSOR_TYPE_OPT8241);
    EXPECT_EQ(reader.getCalibration(20).m_temperatureCalibration1.values.size(), 6U);
}

TEST_F(TaggedROMLayoutTest, FailedWriteLeavesTheCache)
{
    ASSERT_TRUE(load({section(1, 1, TaggedRomPayload().systemInfoData({}, 5, "A"))}));
    accessor->failWrite(1);
    // The cache may take the new number only after the write has succeeded. Otherwise the getter
    // would report 6 while the ROM was never given it.
    EXPECT_THROW(layout.setPrvNumber(6), IOPluginException);
    EXPECT_EQ(layout.getPrvNumber(), 5);
}

TEST_F(TaggedROMLayoutTest, RegionSmallerThanAChunkIsRefused)
{
    // The cases are an empty region whose end equals its base, a chunk size of zero, and a region
    // of 16 bytes that cannot hold one chunk of 100.
    for (const auto& [end, chunk] :
         {std::pair{0xF000U, 100U}, std::pair{0xF010U, 0U}, std::pair{0xF010U, 100U}}) {
        ROMLayout fresh;
        EXPECT_THROW(fresh.initialize(std::make_unique<Kestravion::Test::MemoryAccessor>(0xF000, 0x10, 0xFF),
                                      0xF000, end, chunk, false, nullptr, nullptr),
                     ArgumentPluginException)
                << end << " " << chunk;
    }
}

} // namespace
} // namespace Kestravion::Plugin
