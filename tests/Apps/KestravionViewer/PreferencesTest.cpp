// The viewer's preferences: every default in a fresh store, values written and read back with their stored
// types, what a hand-edited store reads, and what a later run reads of the stored forms of the groups.
#include "ViewerTestSupport.h"

#include "app/Preferences.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <sstream>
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

// The store as a later run of the viewer reads it: each probe is a process of its own on the given
// configuration folder (the store object of a process parses its file once, so a second object in this
// process would read its own writes back, not the file).
class PreferencesLaterRunTest : public testing::Test
{
protected:
    void writeStore(const std::string& text)
    {
        std::filesystem::create_directories(m_folder.file("Quillomatic"));
        writeFile(storeFile(), text.data(), text.size());
    }
    std::string storeFile() const { return m_folder.file("Quillomatic/KestravionViewer.conf"); }

    // Runs a probe that sets the assignments and returns what it then reads, key by key.
    std::map<std::string, std::string> probe(const std::string& assignments = "")
    {
        const std::string program =
                (std::filesystem::read_symlink("/proc/self/exe").parent_path() / "viewer_preferences_probe")
                        .string();
        const CommandResult result =
                runCommand("XDG_CONFIG_HOME='" + m_folder.path() + "' '" + program + "' " + assignments);
        EXPECT_EQ(result.status, 0) << result.output;
        std::map<std::string, std::string> read;
        std::istringstream lines(result.output);
        for (std::string line; std::getline(lines, line);)
            if (const std::size_t equals = line.find('='); equals != std::string::npos)
                read[line.substr(0, equals)] = line.substr(equals + 1);
        return read;
    }

    ScratchDirectory m_folder;
};

// Earlier runs wrote "[%General]"; tools/demo and people write "[%general]"; "[General]" is Qt's top level,
// not the group. The other groups are stored under their own names.
TEST_F(PreferencesLaterRunTest, EveryStoredFormOfTheGroupsReadsBack)
{
    struct Row
    {
        const char* form;
        const char* store;
        std::map<std::string, std::string> read;
    };
    const Row rows[] = {
            {"written by an earlier run",
             "[%General]\nautoSaveWorkspace=true\nautoExpandNodes=false\n",
             {{"general/autoSaveWorkspace", "true"},
              {"general/autoExpandNodes", "false"},
              {"general/autoExpandDevices", "true"}}},
            {"prepared by hand",
             "[%general]\nautoSaveWorkspace=true\nautoExpandDevices=false\n",
             {{"general/autoSaveWorkspace", "true"},
              {"general/autoExpandDevices", "false"},
              {"general/autoExpandNodes", "true"}}},
            {"the top level",
             "[General]\nautoSaveWorkspace=true\ntop=4\n",
             {{"general/autoSaveWorkspace", "false"}, {"top", "4"}}},
            {"the other groups",
             "[view2d]\nsdNumFrames=42\n\n[view3d]\ndisplayAxis=false\n\n[cameraView]\n3\\tilt=-45.5\n\n"
             "[workspace]\nisMaximized=true\n",
             {{"view2d/sdNumFrames", "42"},
              {"view3d/displayAxis", "false"},
              {"cameraView/3/tilt", "-45.5"},
              {"workspace/isMaximized", "true"},
              {"general/autoSaveWorkspace", "false"}}},
    };
    for (const Row& row : rows) {
        writeStore(row.store);
        const std::map<std::string, std::string> read = probe();
        for (const auto& [key, value] : row.read)
            EXPECT_EQ(read.count(key) ? read.at(key) : "missing", value) << row.form << ": " << key;
    }
}

// One run sets every group, the next reads it all back; a run that changes a value of a store prepared by
// hand leaves no stale copy that the run after it reads.
TEST_F(PreferencesLaterRunTest, WhatARunWritesTheNextReads)
{
    const std::map<std::string, std::string> written = {
            {"general/autoSaveWorkspace", "true"}, {"general/autoExpandDevices", "false"},
            {"general/autoExpandNodes", "false"},  {"view2d/sdNumFrames", "42"},
            {"view3d/displayAxis", "false"},       {"cameraView/3/tilt", "-45.5"},
            {"workspace/isMaximized", "true"},     {"top", "4"}};
    std::string assignments;
    for (const auto& [key, value] : written)
        assignments += " " + key + "=" + value;
    EXPECT_EQ(probe(assignments), written);
    EXPECT_EQ(probe(), written);

    writeStore("[%general]\nautoSaveWorkspace=true\nautoExpandNodes=false\n");
    EXPECT_EQ(probe("general/autoSaveWorkspace=false").at("general/autoSaveWorkspace"), "false");
    const std::map<std::string, std::string> read = probe();
    EXPECT_EQ(read.at("general/autoSaveWorkspace"), "false");
    EXPECT_EQ(read.at("general/autoExpandNodes"), "false");
}

} // namespace
} // namespace Kestravion::Test
