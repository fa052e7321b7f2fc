// The viewer's preferences: every default in a fresh store, values written and read back with their stored
// types, and what a hand-edited store reads.
#include "ViewerTestSupport.h"

#include "app/Preferences.h"

#include <QSettings>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace Kestravion::Test {
namespace {

class PreferencesTest : public testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        const std::string& folder = useScratchSettings();
        ASSERT_EQ(Preferences::fileName().toStdString(), folder + "/Quillomatic/KestravionViewer.conf");
    }
    void SetUp() override { Preferences::remove(""); }
    void TearDown() override { Preferences::remove(""); }
};

TEST_F(PreferencesTest, AFreshStoreReadsEveryDefault)
{
    EXPECT_FALSE(Preferences::getAutoSaveWorkspace());
    EXPECT_TRUE(Preferences::getAutoExpandDevices());
    EXPECT_TRUE(Preferences::getAutoExpandNodes());
    EXPECT_EQ(Preferences::getSdNumFrames(), 100);
    EXPECT_EQ(Preferences::getRoiColor(), 0x3399ffu);
    EXPECT_EQ(Preferences::getDotSize(), 2);
    EXPECT_FALSE(Preferences::getDisplayTriangles());
    EXPECT_TRUE(Preferences::getDisplayAxis());
    EXPECT_FALSE(Preferences::getDisplayAxisLabels());
    EXPECT_EQ(Preferences::getNonMappedUvPixelsColor(), 0u);
    EXPECT_EQ(Preferences::getBackgroundColor(), 0u);

    struct View
    {
        float x, y, z, distance, pan, tilt;
    };
    const View views[] = {{0, 0, 0.5f, 0.5f, 0, 0},
                          {0, 0, 0.5f, 1.0f, 270, 0},
                          {0, 0, 0.5f, 1.0f, 90, 0},
                          {0, 0, 0.5f, 1.0f, 0, -90},
                          {0, 0, 0.5f, 1.0f, 180, 90}};
    for (int view = 0; view < Preferences::CameraViewCount; ++view) {
        const View& v = views[view];
        EXPECT_EQ(Preferences::getCameraTargetX(view), v.x) << view;
        EXPECT_EQ(Preferences::getCameraTargetY(view), v.y) << view;
        EXPECT_EQ(Preferences::getCameraTargetZ(view), v.z) << view;
        EXPECT_EQ(Preferences::getCameraTargetDistance(view), v.distance) << view;
        EXPECT_EQ(Preferences::getCameraPan(view), v.pan) << view;
        EXPECT_EQ(Preferences::getCameraTilt(view), v.tilt) << view;
    }
    EXPECT_EQ(Preferences::getCameraPan(5), 0.0f);
    Preferences::setCameraPan(-1, 12.0f);
    EXPECT_FALSE(Preferences::contains("cameraView/-1/pan"));
}

TEST_F(PreferencesTest, WrittenValuesReadBackWithTheirStoredTypes)
{
    Preferences::setAutoSaveWorkspace(true);
    Preferences::setSdNumFrames(42);
    Preferences::setRoiColor(0xFF3399ff);
    Preferences::setDisplayAxis(false);
    Preferences::setCameraTilt(3, -45.5f);
    EXPECT_TRUE(Preferences::getAutoSaveWorkspace());
    EXPECT_EQ(Preferences::getSdNumFrames(), 42);
    EXPECT_EQ(Preferences::getRoiColor() & 0xFFFFFF, Preferences::defaults.roiColor);
    EXPECT_FALSE(Preferences::getDisplayAxis());
    EXPECT_EQ(Preferences::getCameraTilt(3), -45.5f);
    EXPECT_EQ(Preferences::value("cameraView/3/tilt").userType(), static_cast<int>(QMetaType::Float));
    EXPECT_EQ(Preferences::getCameraTilt(4), 90.0f);
}

TEST_F(PreferencesTest, HandEditedValuesReadWhatTheirConversionGives)
{
    Preferences::setValue("view2d/sdNumFrames", "abc");
    EXPECT_EQ(Preferences::getSdNumFrames(), 0);
    Preferences::setValue("view3d/displayAxis", "false");
    EXPECT_FALSE(Preferences::getDisplayAxis());
    Preferences::setValue("cameraView/0/targetDistance", "2.25");
    EXPECT_EQ(Preferences::getCameraTargetDistance(0), 2.25f);
}

} // namespace
} // namespace Kestravion::Test
