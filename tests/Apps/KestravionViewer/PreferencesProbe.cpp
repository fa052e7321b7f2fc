// A second run of the viewer's settings store: sets the values it is given, then prints what the store reads.
//
//   viewer_preferences_probe [KEY=VALUE]...
//
// A preference key is set through its setter (true/false, a number), any other key as text; then one line
// "KEY=VALUE" for each preference below, each read through its getter. The store is synchronised when the
// process ends, as in the viewer, so the next probe of the same XDG_CONFIG_HOME reads what this one left.
#include "app/Preferences.h"

#include <cstdio>
#include <functional>
#include <string>

namespace {

struct Preference
{
    const char* key;
    std::function<QString()> get;
    std::function<void(const QString&)> set;
};

QString text(bool value)
{
    return value ? "true" : "false";
}

const Preference preferences[] = {
        {"general/autoSaveWorkspace", [] { return text(Preferences::getAutoSaveWorkspace()); },
         [](const QString& v) { Preferences::setAutoSaveWorkspace(v == "true"); }},
        {"general/autoExpandDevices", [] { return text(Preferences::getAutoExpandDevices()); },
         [](const QString& v) { Preferences::setAutoExpandDevices(v == "true"); }},
        {"general/autoExpandNodes", [] { return text(Preferences::getAutoExpandNodes()); },
         [](const QString& v) { Preferences::setAutoExpandNodes(v == "true"); }},
        {"view2d/sdNumFrames", [] { return QString::number(Preferences::getSdNumFrames()); },
         [](const QString& v) { Preferences::setSdNumFrames(v.toInt()); }},
        {"view3d/displayAxis", [] { return text(Preferences::getDisplayAxis()); },
         [](const QString& v) { Preferences::setDisplayAxis(v == "true"); }},
        {"cameraView/3/tilt", [] { return QString::number(Preferences::getCameraTilt(3)); },
         [](const QString& v) { Preferences::setCameraTilt(3, v.toFloat()); }},
        {"workspace/isMaximized",
         [] { return Preferences::value("workspace/isMaximized", false).toString(); }, nullptr},
        {"top", [] { return Preferences::value("top", "absent").toString(); }, nullptr},
};

} // namespace

int main(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i) {
        const QString argument = QString::fromLocal8Bit(argv[i]);
        const int equals = argument.indexOf('=');
        if (equals <= 0) {
            std::fprintf(stderr, "viewer_preferences_probe: not KEY=VALUE: %s\n", argv[i]);
            return 2;
        }
        const QString key = argument.left(equals);
        const QString value = argument.mid(equals + 1);
        bool set = false;
        for (const Preference& preference : preferences)
            if (preference.set && key == preference.key) {
                preference.set(value);
                set = true;
            }
        if (!set)
            Preferences::setValue(key, value);
    }
    for (const Preference& preference : preferences)
        std::printf("%s=%s\n", preference.key, preference.get().toUtf8().constData());
    return 0;
}
