// libKestravionPluginScannerCheck.so, installed beside KestravionPluginScanner: a library the installation
// knows to be sound, with the entry points the scan looks for and nothing else. The plug-in manager has the
// scanner load it before any plug-in file: a scanner that cannot load it cannot judge the plug-ins either
// (plugin-framework/scanner/PluginScanner.h).
#define SOUND_LIBRARY_EXPORT extern "C" __attribute__((visibility("default")))

SOUND_LIBRARY_EXPORT void getImplGUID()
{}
SOUND_LIBRARY_EXPORT void getImplType()
{}
SOUND_LIBRARY_EXPORT void getPluginVersion()
{}
SOUND_LIBRARY_EXPORT void getSDKVersion()
{}
