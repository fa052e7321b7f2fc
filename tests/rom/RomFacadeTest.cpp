// Tests of the typed ROM facade: objects written and read by section uid through the whole stack, the
// factory and its context, and the failures of a facade without container.
#include "MemoryAccessor.h"
#include "RomStack.h"
#include "RomTestSupport.h"
#include "rom/calibration/Configuration.h"
#include "rom/calibration/SystemCalibration.h"
#include "rom/records/Diagnostic.h"
#include "rom/records/SystemInfo.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <thread>

namespace Kestravion::ROM {
namespace {

using Test::expectFailure;
using Test::MemoryAccessor;
using Test::RegionLayout;
using Test::RomStack;
using testing::ElementsAre;

// The region of the KV17Xv3 plug-in: 0xF000 to 0xFFFF, chunk size 100, header at the end.
constexpr RegionLayout s_facadeLayout{0xF000, 0xFFF, 100, false};

// Checks the typed facade end to end: an object set under a uid has to come back with its type and
// values once the stack has been rebuilt. The constructor initialises the region once; tests then
// write through stack->rom and call reload(), which replaces the stack but keeps accessor, so
// later reads depend on the stored bytes alone. accessor is declared before stack because the
// stack is built on it and has to be destroyed first. The last test uses no fixture and builds a
// facade over a null container.
class RomFacadeTest : public testing::Test
{
protected:
    RomFacadeTest()
    {
        stack->rom.initialize(nullptr, nullptr);
        stack->rom.initializeRom(false);
    }

    // The new stack is built before the assignment destroys the old one, and both use the same
    // accessor. initializeRom is not called here: the content has to be recognised from what the
    // previous stack wrote. References into the old stack dangle afterwards.
    void reload(ObjectFactory factory = nullptr, void* context = nullptr)
    {
        stack = std::make_unique<RomStack>(accessor, s_facadeLayout);
        stack->rom.initialize(factory, context);
    }

    MemoryAccessor accessor{s_facadeLayout.base, s_facadeLayout.size, 0xFF};
    std::unique_ptr<RomStack> stack = std::make_unique<RomStack>(accessor, s_facadeLayout);
};

TEST_F(RomFacadeTest, ObjectsOfEveryKindAreReadBackAfterReload)
{
    SystemInfo info;
    info.calibrationToolString = "tool";
    info.calibrationToolStringSource = OBJECT_SOURCE_USER;
    SystemCalibration calibration;
    calibration.setAccelerometerCalibration(AccelerometerData(1, 2, 3));
    calibration.setAccelerometerCalibrationSource(OBJECT_SOURCE_USER);
    Configuration configuration;
    configuration.m_phaseOffset2 = PhaseOffset(7);
    configuration.m_phaseOffset2Source = OBJECT_SOURCE_USER;
    const Diagnostic diagnostic(OverheatingDiagnosticData(1, 2), OBJECT_SOURCE_USER);

    stack->rom.set(1, &info, 1);
    stack->rom.set(2, &calibration, 1);
    stack->rom.set(3, &diagnostic, 1);
    // Same object as uid 3 but with 0 as the last argument, which sectionIsWritable(4) has to
    // report as false after the reload.
    stack->rom.set(4, &diagnostic, 0);
    stack->rom.set(0x0102, &configuration, 1);
    reload();

    ASSERT_TRUE(stack->rom.romInitialized());
    // The uids come back in ascending order with 0x0102 (258) last, so both bytes of a uid are
    // kept.
    EXPECT_THAT(stack->rom.getUIDs(), ElementsAre(1, 2, 3, 4, 0x0102));
    // A cast to a reference throws std::bad_cast if the section came back as another type, so the
    // type is checked along with the value.
    EXPECT_EQ(dynamic_cast<SystemInfo&>(*stack->rom.get(1)).calibrationToolString, "tool");
    EXPECT_EQ(dynamic_cast<SystemCalibration&>(*stack->rom.get(2)).getAccelerometerCalibration(),
              AccelerometerData(1, 2, 3));
    EXPECT_EQ(dynamic_cast<Diagnostic&>(*stack->rom.get(4)).getOverheatingDiagnosticData(),
              OverheatingDiagnosticData(1, 2));
    EXPECT_EQ(dynamic_cast<Configuration&>(*stack->rom.get(0x0102)).m_phaseOffset2.value, 7);
    EXPECT_FALSE(stack->rom.sectionIsWritable(4));

    stack->rom.erase(3);
    expectFailure<Plugin::ArgumentPluginException>([&] { stack->rom.get(3); }, "Section 3 is not defined");
}

TEST_F(RomFacadeTest, AnObjectWithOnlyDefaultsIsAnEmptySection)
{
    const Configuration defaults;
    stack->rom.set(9, &defaults, 1);
    // An empty payload still makes a section: the container knows uid 9, and the section
    // serialises to 13 bytes.
    EXPECT_TRUE(stack->container.get(9).empty());
    EXPECT_EQ(stack->container.getSection(9)->serialize().size(), 13u);
    expectFailure<Plugin::ArgumentPluginException>([&] { stack->rom.set(9, nullptr, 1); },
                                                   "cannot set - invalid object");
}

TEST_F(RomFacadeTest, GetPassesTheFactoryItsContextAndUid)
{
    const Diagnostic diagnostic(OverheatingDiagnosticData(1, 2), OBJECT_SOURCE_USER);
    stack->rom.set(3, &diagnostic, 1);
    stack->rom.set(5, &diagnostic, 1);

    std::vector<uint16_t> asked;
    reload(
            [](void* context, ContainerSectionType type, uint16_t uid) -> std::unique_ptr<Object> {
                // The lambda captures nothing, so the list reaches it only through context. The
                // uid is recorded before the choice, so a refused one is listed too.
                static_cast<std::vector<uint16_t>*>(context)->push_back(uid);
                return type == ContainerSectionType::Diagnostic && uid == 3 ? std::make_unique<Diagnostic>()
                                                                            : nullptr;
            },
            &asked);
    EXPECT_TRUE(stack->rom.get(3));
    // Section 5 exists, but the factory returned null for it; get passes that on as a null object
    // instead of throwing.
    EXPECT_FALSE(stack->rom.get(5));
    // One factory call for each get, in call order; the reload itself makes none.
    EXPECT_THAT(asked, ElementsAre(3, 5));
}

TEST_F(RomFacadeTest, ThreadsShareOneFacade)
{
    std::vector<std::thread> threads;
    for (uint16_t first : {uint16_t{10}, uint16_t{20}}) {
        // first is captured by value because the loop variable moves on while the thread runs. The
        // ranges 10 to 12 and 20 to 22 do not overlap, so a uid missing at the end would mean that
        // one thread's write undid the other's.
        threads.emplace_back([this, first] {
            for (uint16_t uid = first; uid < first + 3; ++uid) {
                const Diagnostic diagnostic(OverheatingDiagnosticData(uint8_t(uid), 0), OBJECT_SOURCE_USER);
                stack->rom.set(uid, &diagnostic, 1);
                stack->rom.get(uid);
            }
        });
    }
    // Both threads have to end before reload() replaces the stack they use.
    for (std::thread& thread : threads)
        thread.join();
    reload();
    EXPECT_THAT(stack->rom.getUIDs(), ElementsAre(10, 11, 12, 20, 21, 22));
    EXPECT_EQ(dynamic_cast<Diagnostic&>(*stack->rom.get(21)).getOverheatingDiagnosticData(),
              OverheatingDiagnosticData(21, 0));
}

TEST(RomWithoutContainerTest, EveryOperationButTheLifecycleFails)
{
    ROM rom(nullptr);
    rom.initialize(nullptr, nullptr);
    EXPECT_FALSE(rom.romInitialized());
    const Diagnostic diagnostic;
    const std::string message = "Container is not defined";
    expectFailure<Plugin::InvalidOperationPluginException>([&] { rom.getUIDs(); }, message);
    expectFailure<Plugin::InvalidOperationPluginException>([&] { rom.get(1); }, message);
    expectFailure<Plugin::InvalidOperationPluginException>([&] { rom.set(1, &diagnostic, 1); }, message);
    expectFailure<Plugin::InvalidOperationPluginException>([&] { rom.erase(1); }, message);
    expectFailure<Plugin::InvalidOperationPluginException>([&] { rom.sectionIsWritable(1); }, message);
    expectFailure<Plugin::InvalidOperationPluginException>([&] { rom.initializeRom(true); }, message);
    // The null object is reported before the null container, so the exception class differs from
    // the calls above.
    expectFailure<Plugin::ArgumentPluginException>([&] { rom.set(1, nullptr, 1); },
                                                   "cannot set - invalid object");
    rom.dispose();
}

} // namespace
} // namespace Kestravion::ROM
