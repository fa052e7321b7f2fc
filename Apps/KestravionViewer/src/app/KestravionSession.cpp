// The viewer's context holder: the start-up settings.
#include "app/KestravionSession.h"

std::atomic<bool> KestravionSession::s_standalone{false};
std::atomic<bool> KestravionSession::s_disableDepth{false};
std::atomic<bool> KestravionSession::s_disableColor{false};
std::atomic<bool> KestravionSession::s_disableAudio{false};
std::atomic<bool> KestravionSession::s_disablePopups{false};
std::atomic<bool> KestravionSession::s_showHidden{false};
std::atomic<std::uint16_t> KestravionSession::s_port{0};

void KestravionSession::setStandalone(bool value)
{
    s_standalone = value;
}
void KestravionSession::setDisableDepth(bool value)
{
    s_disableDepth = value;
}
void KestravionSession::setDisableColor(bool value)
{
    s_disableColor = value;
}
void KestravionSession::setDisableAudio(bool value)
{
    s_disableAudio = value;
}
void KestravionSession::setDisablePopups(bool value)
{
    s_disablePopups = value;
}
void KestravionSession::setShowHidden(bool value)
{
    s_showHidden = value;
}
void KestravionSession::setPort(std::uint16_t value)
{
    s_port = value;
}

bool KestravionSession::isStandalone()
{
    return s_standalone;
}
bool KestravionSession::isDisableDepth()
{
    return s_disableDepth;
}
bool KestravionSession::isDisableColor()
{
    return s_disableColor;
}
bool KestravionSession::isDisableAudio()
{
    return s_disableAudio;
}
bool KestravionSession::isDisablePopups()
{
    return s_disablePopups;
}
bool KestravionSession::isShowHidden()
{
    return s_showHidden;
}
std::uint16_t KestravionSession::getPort()
{
    return s_port;
}
