// The viewer's preferences and camera views in the user's settings store, one getter and setter per key.
#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>

// Nothing is cached: every reader calls the getter each time, so a change takes effect at its next read.
// An absent key reads its default; a present one reads what the QVariant conversion gives ("abc" as an int
// is 0). Threads: any thread may call any accessor; the one store object is used under one lock.
class Preferences
{
public:
    struct Defaults
    {
        bool autoSaveWorkspace;
        bool autoExpandDevices;
        bool autoExpandNodes;
        int sdNumFrames;
        unsigned int roiColor;
        int dotSize;
        bool displayTriangles;
        bool displayAxis;
        bool displayAxisLabels;
        unsigned int nonMappedUvPixelsColor;
        unsigned int backgroundColor;
    };
    // The predefined 3-D views: 0 front, 1 left, 2 right, 3 top, 4 bottom.
    static constexpr int CameraViewCount = 5;
    struct CameraViewDefaults
    {
        float targetX[CameraViewCount];
        float targetY[CameraViewCount];
        float targetZ[CameraViewCount];
        float targetDistance[CameraViewCount];
        float pan[CameraViewCount];
        float tilt[CameraViewCount];
    };
    // The getters and the preferences dialog's Restore Defaults read these same values.
    static const Defaults defaults;
    static const CameraViewDefaults cameraViewDefaults;

    static bool getAutoSaveWorkspace();
    static void setAutoSaveWorkspace(bool value);
    static bool getAutoExpandDevices();
    static void setAutoExpandDevices(bool value);
    static bool getAutoExpandNodes();
    static void setAutoExpandNodes(bool value);
    static int getSdNumFrames();
    static void setSdNumFrames(int value);
    // Colours are 0xAARRGGBB; readers use red, green and blue only.
    static unsigned int getRoiColor();
    static void setRoiColor(unsigned int value);
    static int getDotSize();
    static void setDotSize(int value);
    static bool getDisplayTriangles();
    static void setDisplayTriangles(bool value);
    static bool getDisplayAxis();
    static void setDisplayAxis(bool value);
    static bool getDisplayAxisLabels();
    static void setDisplayAxisLabels(bool value);
    static unsigned int getNonMappedUvPixelsColor();
    static void setNonMappedUvPixelsColor(unsigned int value);
    static unsigned int getBackgroundColor();
    static void setBackgroundColor(unsigned int value);

    // Stored as single-precision floats. A view index outside 0-4 reads 0 and writes nothing.
    static float getCameraTargetX(int view);
    static void setCameraTargetX(int view, float value);
    static float getCameraTargetY(int view);
    static void setCameraTargetY(int view, float value);
    static float getCameraTargetZ(int view);
    static void setCameraTargetZ(int view, float value);
    static float getCameraTargetDistance(int view);
    static void setCameraTargetDistance(int view, float value);
    static float getCameraPan(int view);
    static void setCameraPan(int view, float value);
    static float getCameraTilt(int view);
    static void setCameraTilt(int view, float value);

    // The store's raw access, for the workspace keys and whole groups (under the same lock).
    static QVariant value(const QString& key, const QVariant& defaultValue = QVariant());
    static void setValue(const QString& key, const QVariant& value);
    static void remove(const QString& key);
    static bool contains(const QString& key);
    // The names of the groups directly under the group (a key without its own subkeys is none).
    static QStringList childGroups(const QString& group);
    static QString fileName();
};
