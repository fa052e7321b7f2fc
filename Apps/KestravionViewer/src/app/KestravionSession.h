// The viewer's context holder: the start-up settings main takes from the command line.
#pragma once

#include <atomic>
#include <cstdint>

// Main sets the start-up settings before any thread starts; any thread may read them afterwards.
class KestravionSession
{
public:
    static void setStandalone(bool value);
    static void setDisableDepth(bool value);
    static void setDisableColor(bool value);
    static void setDisableAudio(bool value);
    static void setDisablePopups(bool value);
    static void setShowHidden(bool value);
    // 0 means the library's default port.
    static void setPort(std::uint16_t value);

    static bool isStandalone();
    static bool isDisableDepth();
    static bool isDisableColor();
    static bool isDisableAudio();
    static bool isDisablePopups();
    static bool isShowHidden();
    static std::uint16_t getPort();

private:
    static std::atomic<bool> s_standalone;
    static std::atomic<bool> s_disableDepth;
    static std::atomic<bool> s_disableColor;
    static std::atomic<bool> s_disableAudio;
    static std::atomic<bool> s_disablePopups;
    static std::atomic<bool> s_showHidden;
    static std::atomic<std::uint16_t> s_port;
};
