// The viewer's settings store behind its per-key accessors.
#include "app/Preferences.h"

#include "foundation/threads/Mutex.h"

#include <QSettings>

using Kestravion::Utils::Threading::AutoLock;
using Kestravion::Utils::Threading::Mutex;

const Preferences::Defaults Preferences::defaults = {
        .autoSaveWorkspace = false,
        .autoExpandDevices = true,
        .autoExpandNodes = true,
        .sdNumFrames = 100,
        .roiColor = 0x3399ff,
        .dotSize = 2,
        .displayTriangles = false,
        .displayAxis = true,
        .displayAxisLabels = false,
        .nonMappedUvPixelsColor = 0,
        .backgroundColor = 0,
};

const Preferences::CameraViewDefaults Preferences::cameraViewDefaults = {
        .targetX = {0.0f, 0.0f, 0.0f, 0.0f, 0.0f},
        .targetY = {0.0f, 0.0f, 0.0f, 0.0f, 0.0f},
        .targetZ = {0.5f, 0.5f, 0.5f, 0.5f, 0.5f},
        .targetDistance = {0.5f, 1.0f, 1.0f, 1.0f, 1.0f},
        .pan = {0.0f, 270.0f, 90.0f, 0.0f, 180.0f},
        .tilt = {0.0f, 0.0f, 0.0f, -90.0f, 90.0f},
};

namespace {

// Qt's INI form writes a group named "general" (in any case) as "[%General]" and reads that back as the
// group "General", while "[%general]" (a store prepared by hand) reads as "general". The viewer's "general/"
// keys are therefore kept as "General/" in the store object, the form a later run reads back, and a key
// found only under "general/" still reads. Every other group is stored as named.
QString storedKey(const QString& key)
{
    if (key == "general" || key.startsWith("general/"))
        return "General" + key.mid(7);
    return key;
}

// One store object for the process, made on first use (so that a process may choose its configuration
// folder first), shared by the main, working and event threads under one lock: a QSettings object is
// reentrant, not thread-safe.
class Store
{
public:
    static Store& instance()
    {
        static Store store;
        return store;
    }

    QVariant value(const QString& key, const QVariant& defaultValue)
    {
        AutoLock lock(m_mutex);
        const QString stored = storedKey(key);
        if (stored != key && !m_settings.contains(stored))
            return m_settings.value(key, defaultValue);
        return m_settings.value(stored, defaultValue);
    }
    // A write also drops the key's "general/" form, which Qt would write as a second "[%General]" section
    // whose stale value a later run could read instead.
    void setValue(const QString& key, const QVariant& value)
    {
        AutoLock lock(m_mutex);
        const QString stored = storedKey(key);
        if (stored != key)
            m_settings.remove(key);
        m_settings.setValue(stored, value);
    }
    void remove(const QString& key)
    {
        AutoLock lock(m_mutex);
        const QString stored = storedKey(key);
        if (stored != key)
            m_settings.remove(stored);
        m_settings.remove(key);
    }
    bool contains(const QString& key)
    {
        AutoLock lock(m_mutex);
        return m_settings.contains(storedKey(key)) || m_settings.contains(key);
    }
    QStringList childGroups(const QString& group)
    {
        AutoLock lock(m_mutex);
        m_settings.beginGroup(storedKey(group));
        const QStringList groups = m_settings.childGroups();
        m_settings.endGroup();
        return groups;
    }
    QString fileName()
    {
        AutoLock lock(m_mutex);
        return m_settings.fileName();
    }

private:
    Store()
        : m_settings(QSettings::NativeFormat, QSettings::UserScope, "Quillomatic", "KestravionViewer")
    {}

    Mutex m_mutex;
    QSettings m_settings KESTRAVION_GUARDED_BY(m_mutex);
};

QString cameraKey(int view, const char* name)
{
    return QString("cameraView/%1/%2").arg(view).arg(name);
}

bool isView(int view)
{
    return view >= 0 && view < Preferences::CameraViewCount;
}

float cameraValue(int view, const char* name, const float (&defaults)[Preferences::CameraViewCount])
{
    if (!isView(view))
        return 0.0f;
    return Store::instance().value(cameraKey(view, name), defaults[view]).toFloat();
}

void setCameraValue(int view, const char* name, float value)
{
    if (isView(view))
        Store::instance().setValue(cameraKey(view, name), QVariant(value));
}

} // namespace

QVariant Preferences::value(const QString& key, const QVariant& defaultValue)
{
    return Store::instance().value(key, defaultValue);
}

void Preferences::setValue(const QString& key, const QVariant& value)
{
    Store::instance().setValue(key, value);
}

void Preferences::remove(const QString& key)
{
    Store::instance().remove(key);
}

bool Preferences::contains(const QString& key)
{
    return Store::instance().contains(key);
}

QStringList Preferences::childGroups(const QString& group)
{
    return Store::instance().childGroups(group);
}

QString Preferences::fileName()
{
    return Store::instance().fileName();
}

// One getter and setter per key, each naming its key, stored type and default once.
#define KESTRAVION_PREFERENCE(Name, field, type, key, conversion)                                            \
    type Preferences::get##Name()                                                                            \
    {                                                                                                        \
        return value(key, defaults.field).conversion();                                                      \
    }                                                                                                        \
    void Preferences::set##Name(type value)                                                                  \
    {                                                                                                        \
        setValue(key, QVariant(value));                                                                      \
    }

KESTRAVION_PREFERENCE(AutoSaveWorkspace, autoSaveWorkspace, bool, "general/autoSaveWorkspace", toBool)
KESTRAVION_PREFERENCE(AutoExpandDevices, autoExpandDevices, bool, "general/autoExpandDevices", toBool)
KESTRAVION_PREFERENCE(AutoExpandNodes, autoExpandNodes, bool, "general/autoExpandNodes", toBool)
KESTRAVION_PREFERENCE(SdNumFrames, sdNumFrames, int, "view2d/sdNumFrames", toInt)
KESTRAVION_PREFERENCE(RoiColor, roiColor, unsigned int, "view2d/roiColor", toUInt)
KESTRAVION_PREFERENCE(DotSize, dotSize, int, "view3d/dotSize", toInt)
KESTRAVION_PREFERENCE(DisplayTriangles, displayTriangles, bool, "view3d/displayTriangles", toBool)
KESTRAVION_PREFERENCE(DisplayAxis, displayAxis, bool, "view3d/displayAxis", toBool)
KESTRAVION_PREFERENCE(DisplayAxisLabels, displayAxisLabels, bool, "view3d/displayAxisLabels", toBool)
KESTRAVION_PREFERENCE(NonMappedUvPixelsColor, nonMappedUvPixelsColor, unsigned int,
                      "view3d/nonMappedUvPixelsColor", toUInt)
KESTRAVION_PREFERENCE(BackgroundColor, backgroundColor, unsigned int, "view3d/backgroundColor", toUInt)
#undef KESTRAVION_PREFERENCE

#define KESTRAVION_CAMERA_PREFERENCE(Name, field)                                                            \
    float Preferences::getCamera##Name(int view)                                                             \
    {                                                                                                        \
        return cameraValue(view, #field, cameraViewDefaults.field);                                          \
    }                                                                                                        \
    void Preferences::setCamera##Name(int view, float value)                                                 \
    {                                                                                                        \
        setCameraValue(view, #field, value);                                                                 \
    }

KESTRAVION_CAMERA_PREFERENCE(TargetX, targetX)
KESTRAVION_CAMERA_PREFERENCE(TargetY, targetY)
KESTRAVION_CAMERA_PREFERENCE(TargetZ, targetZ)
KESTRAVION_CAMERA_PREFERENCE(TargetDistance, targetDistance)
KESTRAVION_CAMERA_PREFERENCE(Pan, pan)
KESTRAVION_CAMERA_PREFERENCE(Tilt, tilt)
#undef KESTRAVION_CAMERA_PREFERENCE
