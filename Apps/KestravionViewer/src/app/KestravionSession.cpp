// The viewer's context holder: its life cycle, the start-up settings and the palette.
#include "app/KestravionSession.h"

using Kestravion::Utils::Threading::AutoLock;
using Kestravion::Utils::Threading::Mutex;

namespace {
Mutex sessionCreationMutex;
std::unique_ptr<KestravionSession> sessionInstance KESTRAVION_GUARDED_BY(sessionCreationMutex);

Kestravion::Context createContext()
{
    if (KestravionSession::isStandalone())
        return Kestravion::Context::createStandalone();
    if (const std::uint16_t port = KestravionSession::getPort())
        return Kestravion::Context::create("localhost", port);
    return Kestravion::Context::create("localhost", 6809);
}

std::unique_ptr<DepthPalette> defaultPalette()
{
    std::unique_ptr<DepthPalette> palette = loadXmlPalette(":/palettes/closepalette.xml");
    // The palette is compiled in; the grey scale only keeps the holder whole should it ever fail to read.
    return palette ? std::move(palette) : createGreyScalePalette(DepthPalette::TableSize - 1);
}
} // namespace

std::atomic<bool> KestravionSession::s_standalone{false};
std::atomic<bool> KestravionSession::s_disableDepth{false};
std::atomic<bool> KestravionSession::s_disableColor{false};
std::atomic<bool> KestravionSession::s_disableAudio{false};
std::atomic<bool> KestravionSession::s_disablePopups{false};
std::atomic<bool> KestravionSession::s_showHidden{false};
std::atomic<std::uint16_t> KestravionSession::s_port{0};

KestravionSession::KestravionSession(Key)
    : m_context(createContext())
    , m_palette(defaultPalette())
{}

KestravionSession::~KestravionSession() = default;

KestravionSession* KestravionSession::instance()
{
    AutoLock lock(sessionCreationMutex);
    if (!sessionInstance)
        sessionInstance = std::make_unique<KestravionSession>(Key{});
    return sessionInstance.get();
}

bool KestravionSession::exists()
{
    AutoLock lock(sessionCreationMutex);
    return sessionInstance != nullptr;
}

void KestravionSession::destroyInstance()
{
    AutoLock lock(sessionCreationMutex);
    sessionInstance.reset();
}

void KestravionSession::setPalette(const DepthPalette& palette)
{
    AutoLock lock(m_paletteMutex);
    *m_palette = palette;
}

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
