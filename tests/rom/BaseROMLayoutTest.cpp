// Tests of the base ROM layout of the older cameras: the defaults a layout starts with, taken partly from
// the node's descriptor.
#include "rom/calibration/BaseROMLayout.h"
#include "plugin-framework/PluginException.h"
#include "plugin-framework/configurations/DepthConfiguration.h"
#include "plugin-framework/configurations/FourCC.h"
#include "plugin-framework/descriptors/DescriptorStore.h"
#include "plugin-framework/plugins/TestDescriptors.h"

#include <gtest/gtest.h>

#include <vector>

namespace Kestravion::IO {
namespace {

using namespace Kestravion::Test::Descriptors;

// A layout whose camera has nothing to load.
class UnloadedLayout : public BaseROMLayout
{
public:
    using BaseROMLayout::BaseROMLayout;
    // Leaves the object as its constructor made it, so the tests see the defaults alone.
    void loadLayout() override {}
};

// A layout whose camera has two phase-delay tables that differ in every entry.
class TwoDelayTablesLayout : public BaseROMLayout
{
public:
    using BaseROMLayout::BaseROMLayout;
    // The tests have to call this themselves, as constructing the layout does not fill the tables.
    void loadLayout() override
    {
        m_phaseDelay = CalibrationData(std::vector<short>{1, 2, 3, 4, 5, 6, 7, 8});
        m_phaseDelay2 = CalibrationData(std::vector<short>{11, 12, 13, 14, 15, 16, 17, 18});
        // Whether a table is present is kept in flags of its own, so they are set together with
        // the tables.
        m_hasPhaseDelay = m_hasPhaseDelay2 = true;
    }
};

class BaseLayout : public testing::Test
{
protected:
    // Must run before a layout is constructed, because the constructor already needs the selected
    // descriptor. A failed ASSERT_TRUE leaves this helper, not the test that called it.
    void select(const HardwareIDs& ids)
    {
        ASSERT_TRUE(store.selectNodeDescriptor(ids, Core::PROFILE_STREAMING));
    }

    // The layouts are given a pointer to this store. As a fixture member it outlives the layouts
    // local to a test, and each test gets a new one, so no selection carries over.
    Core::DescriptorStore store;
};

TEST_F(BaseLayout, FreshLayoutReportsNothingFromTheCamera)
{
    select(bareDepth);
    // loadLayout is not called, and the const object could not call it: everything checked below
    // comes from construction.
    const UnloadedLayout layout(&store);
    EXPECT_FALSE(layout.hasPhaseDelay());
    EXPECT_FALSE(layout.hasPhaseDelay2());
    EXPECT_FALSE(layout.hasAccelerometerCalibration());
    EXPECT_FALSE(layout.hasImageRegistrationCalibration());
    EXPECT_FALSE(layout.hasSerialNumber());
    EXPECT_FALSE(layout.hasProductionID());
    EXPECT_FALSE(layout.hasPrvNumber());
    EXPECT_FALSE(layout.hasTemperatureCalibration());
    EXPECT_EQ(layout.getVersion(), 0);
    EXPECT_EQ(layout.getPrvNumber(), 0);
    EXPECT_TRUE(layout.getSerialNumber().empty());
    EXPECT_TRUE(layout.getProductionID().empty());

    // Without camera data the intrinsics are empty, but the extrinsics start with ones on the
    // diagonal. R12 and T3 stand in for the remaining entries, which should be zero.
    const ImageRegistrationCalibration registration = layout.getImageRegistrationCalibration();
    EXPECT_TRUE(registration.depthIntrinsics.empty());
    EXPECT_TRUE(registration.colorIntrinsics.empty());
    EXPECT_EQ(registration.extrinsics.R11, 1.0F);
    EXPECT_EQ(registration.extrinsics.R22, 1.0F);
    EXPECT_EQ(registration.extrinsics.R33, 1.0F);
    EXPECT_EQ(registration.extrinsics.R12, 0.0F);
    EXPECT_EQ(registration.extrinsics.T3, 0.0F);

    const ROM::AccelerometerData accelerometer = layout.getAccelerometerCalibration();
    EXPECT_EQ(accelerometer, ROM::AccelerometerData(0.0F, 0.0F, 0.0F));
    EXPECT_EQ(layout.getPhaseDelay({}), 0);

    // Without a drift compensation in the descriptor the compensation stays empty.
    TemperatureCompensation compensation = layout.getTemperatureCompensation();
    // Returns false because there is nothing to compensate with in this mode, which is how a
    // caller learns that the compensation is empty.
    EXPECT_FALSE(compensation.setCurrentMode(DepthNodeEnumerationValues::CAMERA_MODE_CLOSE_MODE));
    EXPECT_EQ(layout.getTemperatureCalibration()
                      .getSensorValues(DepthNodeEnumerationValues::CAMERA_MODE_CLOSE_MODE)
                      .size(),
              0U);
}

TEST_F(BaseLayout, EachPhaseDelayGetterReadsItsOwnTable)
{
    select(bareDepth);
    TwoDelayTablesLayout layout(&store);
    // Without this call both tables would still be in their initial state.
    layout.loadLayout();
    const Utils::SmartPtr<DepthBaseConfiguration> longRange50(
            new DepthConfiguration(FRAME_FORMAT_QVGA, 50, DepthNodeEnumerationValues::CAMERA_MODE_LONG_RANGE,
                                   false, Core::createFourCC(Core::FOURCC_PIQ), 0xFFFF, 0));
    // Long range at 50 selects the seventh entry, which is 7 in the first table and 17 in the
    // second. If one getter read the other's table, the values would be ten apart from those
    // expected.
    EXPECT_EQ(layout.getPhaseDelay(longRange50), 7);
    EXPECT_EQ(layout.getPhaseDelay2(longRange50), 17);
    // An empty configuration pointer gives 0 even though the table is loaded.
    EXPECT_EQ(layout.getPhaseDelay2({}), 0);
}

TEST_F(BaseLayout, DescriptorGivesTheSensorsOfBothModesAndTheDriftCompensation)
{
    select(fullDepth);
    // Nothing is loaded here either, so the sensors and the compensation can only have come from
    // the descriptor.
    const UnloadedLayout layout(&store);
    const TemperatureCalibration calibration = layout.getTemperatureCalibration();
    for (const auto mode : {DepthNodeEnumerationValues::CAMERA_MODE_CLOSE_MODE,
                            DepthNodeEnumerationValues::CAMERA_MODE_LONG_RANGE}) {
        const SensorValueArray sensors = calibration.getSensorValues(mode);
        EXPECT_EQ(sensors.size(), 2U) << "mode " << mode;
        // Sensors are looked up by ID and not by position: 10 and 12 are both valid although the
        // array holds two entries.
        EXPECT_TRUE(sensors.contains(10));
        EXPECT_EQ(sensors.get(12).name, "Temperature Sensor C");
    }

    TemperatureCompensation compensation = layout.getTemperatureCompensation();
    // The mode has to be selected before the getters below are used, hence an assertion that ends
    // the test if the selection fails.
    ASSERT_TRUE(compensation.setCurrentMode(DepthNodeEnumerationValues::CAMERA_MODE_CLOSE_MODE));
    EXPECT_EQ(compensation.getAlgorithm(), ROM::TEMP_ONE_FACTOR);
    EXPECT_EQ(compensation.getParameter(0), driftCompensation.coefficient);
    EXPECT_EQ(compensation.getSensorID(0), driftCompensation.sensor);
}

TEST_F(BaseLayout, SetDiagnosticDataChangesNothing)
{
    select(fullDepth);
    UnloadedLayout layout(&store);
    DiagnosticData data;
    // Raises the count above zero first; storing an untouched DiagnosticData would look the same
    // as ignoring it.
    data.incSoftOverheatingCount();
    layout.setDiagnosticData(data);
    EXPECT_EQ(layout.getDiagnosticData().getSoftOverheatingCount(), 0);
    EXPECT_FALSE(layout.getDiagnosticData().changedSinceLastRead());
}

TEST_F(BaseLayout, NeedsADepthDescriptor)
{
    select(colorNode);
    // The construction is the whole statement, so the exception must come from the constructor and
    // not from a later call.
    EXPECT_THROW(UnloadedLayout layout(&store), Plugin::InvalidOperationPluginException);
}

} // namespace
} // namespace Kestravion::IO
