// Registration of the resources compiled into the viewer's static library.
#pragma once

// Registers the ":/images/" and ":/palettes/" files; a static library's resources are registered only when
// asked for. Idempotent; call on the main thread before the first image or palette is loaded.
void initViewerResources();
