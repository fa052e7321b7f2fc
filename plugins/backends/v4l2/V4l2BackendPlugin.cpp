// The exports of libV4l2Backend, the Video4Linux2 video back end ("V4L2VIDEO_IMPL").
#include "plugin-framework/PluginExport.h"
#include "plugins/backends/v4l2/V4l2Impl.h"

KESTRAVION_PLUGIN(Kestravion::Plugin::V4l2Impl, Kestravion::Plugin::v4l2BackendGUID,
                  Kestravion::IMPL_TYPE_VIDEO_DEVICE)
