// The library value types that travel through the viewer's queued signals.
#pragma once

// Registers "Kestravion::Node", "Kestravion::Device", "Kestravion::PropertyBase" and the three node kinds'
// "…::Configuration" with Qt's meta-type system. Main thread, before the worker threads start; idempotent.
void registerViewerMetaTypes();
