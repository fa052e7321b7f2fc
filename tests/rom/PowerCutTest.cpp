// Power cuts during section updates: for every write of an update of each section kind, the power goes at
// that write (which is then lost, or done up to half its bytes), and a new stack loads the image left behind.
// Every section must read back as its old or its new content, never neither.
//
// Not covered, because no write order can survive it: a write torn inside the last bytes of a 10-byte block
// header (the link and its checksum). The ROM format holds each link once, under that header's checksum, so
// such a tear ends the chain at that block.
#include "MemoryAccessor.h"
#include "RomStack.h"
#include "rom/calibration/Configuration.h"
#include "rom/calibration/SystemCalibration.h"
#include "rom/records/Diagnostic.h"
#include "rom/records/SystemInfo.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Kestravion::ROM {
namespace {

using Test::MemoryAccessor;
using Test::RegionLayout;
using Test::RomStack;

constexpr uint16_t s_configurationUid = 0x0100;

std::unique_ptr<Object> systemInfo(const std::string& productionId, uint32_t timestamp)
{
    auto info = std::make_unique<SystemInfo>();
    info->systemInfoData =
            SystemInfoData(GUID{0x1a2b3c4d, 0x5e6f, 0x7a8b, {1, 2, 3, 4, 5, 6, 7, 8}}, 7, productionId);
    info->systemInfoDataSource = OBJECT_SOURCE_USER;
    info->calibrationTimestamp = timestamp;
    info->calibrationTimestampSource = OBJECT_SOURCE_USER;
    return info;
}

std::unique_ptr<Object> systemCalibration(unsigned intrinsicsCount)
{
    auto calibration = std::make_unique<SystemCalibration>();
    std::vector<IntrinsicsData> intrinsics;
    for (unsigned i = 0; i < intrinsicsCount; ++i)
        intrinsics.emplace_back(IntrinsicsData::DEPTH, 320, 240, 200.f + i, 201.f, 160.f, 120.f, 0.1f, 0.2f,
                                0.3f, 0.4f, 0.5f);
    calibration->setDepthIntrinsics(intrinsics);
    calibration->setDepthIntrinsicsSource(OBJECT_SOURCE_USER);
    calibration->setAccelerometerCalibration(AccelerometerData(1.f, -2.f, float(intrinsicsCount)));
    calibration->setAccelerometerCalibrationSource(OBJECT_SOURCE_USER);
    return calibration;
}

std::unique_ptr<Object> diagnostic(uint8_t soft, uint8_t hard)
{
    return std::make_unique<Diagnostic>(OverheatingDiagnosticData(soft, hard), OBJECT_SOURCE_USER);
}

std::unique_ptr<Object> configuration(int16_t phaseOffset, unsigned coefficients)
{
    auto calibration = std::make_unique<Configuration>();
    calibration->m_phaseOffset1 = PhaseOffset(phaseOffset);
    calibration->m_phaseOffset1Source = OBJECT_SOURCE_USER;
    calibration->m_cyclicErrorCorrection1 = CyclicErrorCorrectionData(
            CYCLIC_ERROR_C2S2C4S4, std::vector<float>(coefficients, float(phaseOffset)));
    calibration->m_cyclicErrorCorrection1Source = OBJECT_SOURCE_USER;
    return calibration;
}

// The sections of a plug-in ROM layout, with the old content written first and the new one of an update.
struct SectionContents
{
    std::unique_ptr<Object> before;
    std::unique_ptr<Object> after;
};

std::map<uint16_t, SectionContents> layoutSections()
{
    std::map<uint16_t, SectionContents> sections;
    sections[1] = {systemInfo("OLD", 1), systemInfo("A-MUCH-LONGER-PRODUCTION-ID", 2)};
    sections[2] = {systemCalibration(1), systemCalibration(3)};
    sections[3] = {diagnostic(1, 2), diagnostic(3, 4)};
    sections[4] = {diagnostic(1, 2), diagnostic(3, 4)};
    sections[s_configurationUid] = {configuration(-2, 4), configuration(5, 40)};
    return sections;
}

struct PowerCutCase
{
    RegionLayout layout;
    uint16_t updatedUid;
};

void PrintTo(const PowerCutCase& powerCut, std::ostream* stream)
{
    *stream << (powerCut.layout.headerAtStart ? "header at start" : "header at end") << ", uid "
            << powerCut.updatedUid;
}

class PowerCutTest : public testing::TestWithParam<PowerCutCase>
{
protected:
    PowerCutTest()
    {
        // The image every cut starts from: a formatted region holding every section in its old content.
        MemoryAccessor accessor(layout().base, layout().size, 0xFF);
        RomStack stack(accessor, layout());
        stack.rom.initialize(nullptr, nullptr);
        stack.rom.initializeRom(false);
        for (const auto& [uid, contents] : sections)
            stack.rom.set(uid, contents.before.get(), 1);
        image = accessor.bytes();
    }

    const RegionLayout& layout() const { return GetParam().layout; }

    // Runs the update over a copy of the image; the accessor decides what the power does.
    void update(MemoryAccessor& accessor) const
    {
        RomStack stack(accessor, layout());
        stack.rom.initialize(nullptr, nullptr);
        const uint16_t uid = GetParam().updatedUid;
        stack.rom.set(uid, sections.at(uid).after.get(), 1);
    }

    // Loads the bytes with a new stack and checks every section against its old and new payloads.
    void expectEverySectionOldOrNew(const std::vector<uint8_t>& bytes, bool updateComplete) const
    {
        MemoryAccessor accessor(layout().base, bytes);
        RomStack stack(accessor, layout());
        stack.rom.initialize(nullptr, nullptr);
        ASSERT_TRUE(stack.rom.romInitialized());
        std::vector<uint16_t> uids;
        for (const auto& entry : sections)
            uids.push_back(entry.first);
        EXPECT_EQ(stack.container.getSectionUIDs(), uids);
        for (const auto& [uid, contents] : sections) {
            if (!stack.container.getSection(uid))
                continue;
            const std::vector<uint8_t> payload = stack.container.get(uid);
            const bool updated = uid == GetParam().updatedUid;
            const bool isOld = payload == contents.before->serialize();
            const bool isNew = updated && payload == contents.after->serialize();
            EXPECT_TRUE(isOld || isNew) << "section " << uid << " is neither its old nor its new content";
            if (updateComplete && updated) {
                EXPECT_TRUE(isNew) << "section " << uid << " lost its update";
            }
        }
        EXPECT_EQ(accessor.accessesOutsideRegion(), 0u);
    }

    std::map<uint16_t, SectionContents> sections = layoutSections();
    std::vector<uint8_t> image;
};

TEST_P(PowerCutTest, EverySectionSurvivesAsOldOrNew)
{
    MemoryAccessor complete(layout().base, image);
    update(complete);
    expectEverySectionOldOrNew(complete.bytes(), true);
    const std::vector<std::size_t> writeSizes = complete.writeSizes();
    ASSERT_GE(writeSizes.size(), 3u); // the new block, the link to it, the unlinking of the old one

    for (unsigned write = 1; write <= writeSizes.size(); ++write) {
        for (const std::size_t written : {std::size_t{0}, writeSizes[write - 1] / 2}) {
            SCOPED_TRACE("power lost at write " + std::to_string(write) + " after " +
                         std::to_string(written) + " of " + std::to_string(writeSizes[write - 1]) + " bytes");
            MemoryAccessor accessor(layout().base, image);
            accessor.cutPowerAtWrite(write, written);
            EXPECT_THROW(update(accessor), Plugin::IOPluginException);
            EXPECT_TRUE(accessor.poweredOff());
            expectEverySectionOldOrNew(accessor.bytes(), false);
        }
    }
}

std::vector<PowerCutCase> powerCutCases()
{
    const RegionLayout layouts[] = {{0x3000, 0x1000, 10, false}, {0xF000, 0xFFF, 100, true}};
    std::vector<PowerCutCase> cases;
    for (const RegionLayout& layout : layouts) {
        for (const uint16_t uid : {uint16_t{1}, uint16_t{2}, uint16_t{3}, s_configurationUid})
            cases.push_back({layout, uid});
    }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(EachSectionKind, PowerCutTest, testing::ValuesIn(powerCutCases()),
                         [](const testing::TestParamInfo<PowerCutCase>& info) {
                             return std::string(info.param.layout.headerAtStart ? "HeaderAtStart"
                                                                                : "HeaderAtEnd") +
                                    "_Uid" + std::to_string(info.param.updatedUid);
                         });

} // namespace
} // namespace Kestravion::ROM
