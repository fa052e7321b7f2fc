// What the V4L2 back-end suites share: the real back end made by GUID inside a real video device proxy, on
// an emulated node, with a descriptor of the product store selected.
#pragma once

#include "device-io/VideoDeviceProxy.h"
#include "foundation/counting/MakeCounted.h"
#include "plugin-framework/ImplTypeRegistry.h"
#include "plugin-framework/PluginException.h"
#include "plugin-framework/configurations/ColorConfiguration.h"
#include "plugin-framework/configurations/DepthConfiguration.h"
#include "plugin-framework/configurations/FourCC.h"
#include "plugin-framework/descriptors/DescriptorStore.h"
#include "plugin-framework/descriptors/HardwareIDs.h"
#include "plugin-framework/interfaces/NodeEvent.h"
#include "support/WarningLog.h"
#include "tools/emulation/support/EmulatedCamera.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <linux/videodev2.h>
#include <memory>
#include <string>
#include <sys/ioctl.h>
#include <unistd.h>

namespace Kestravion::Test {

inline constexpr GUID v4l2GUID = findImplTypeRegistryEntry("V4L2VIDEO_IMPL").guid;

inline constexpr const char* depthNode = "/dev/video0";
inline constexpr const char* colorNode = "/dev/video1";

// Product rows: the KV150's depth function (depth flag 0x2) and colour function (camera controls flag 0x20),
// and the StereoLR's, whose rows set neither.
inline constexpr HardwareIDs kv150Depth{0x6D1A, 0x0A11, 709, 0};
inline constexpr HardwareIDs kv150Color{0x6D1A, 0x8000, 1, 0};
inline constexpr HardwareIDs stereoDepth{0x1E4E, 0x0568, 0, 1};
inline constexpr HardwareIDs stereoColor{0x1E4E, 0x0568, 0, 0};

inline Utils::SmartPtr<DepthBaseConfiguration> depthConfiguration(FrameFormat format, int framerate)
{
    return Utils::makeCounted<DepthConfiguration>(format, framerate, DepthConfiguration::CameraMode(0), true,
                                                  Core::createFourCC(Core::FOURCC_PIQ), 0xFFFF, 0);
}

inline Utils::SmartPtr<ColorConfiguration> colorConfiguration(FrameFormat format, int framerate,
                                                              PowerLineFrequency powerLine,
                                                              CompressionType compression)
{
    return Utils::makeCounted<ColorConfiguration>(format, framerate, powerLine, compression);
}

// The frame interval a node runs at, as another open file of the device reads it.
inline v4l2_fract frameInterval(const char* path)
{
    v4l2_streamparm parameters{};
    parameters.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    const int fd = ::open(path, O_RDWR | O_CLOEXEC);
    EXPECT_GE(fd, 0) << path;
    EXPECT_EQ(::ioctl(fd, VIDIOC_G_PARM, &parameters), 0);
    ::close(fd);
    return parameters.parm.capture.timeperframe;
}

// The value of a control of a node, read through another open file.
inline int controlValue(const char* path, uint32_t id)
{
    v4l2_control control{};
    control.id = id;
    const int fd = ::open(path, O_RDWR | O_CLOEXEC);
    EXPECT_GE(fd, 0) << path;
    EXPECT_EQ(::ioctl(fd, VIDIOC_G_CTRL, &control), 0) << std::hex << id;
    ::close(fd);
    return control.value;
}

// The message of the plug-in exception of class E that call raises; "no failure" when it raises none.
template <typename E, typename Call>
std::string failureText(Call call)
{
    try {
        call();
    } catch (const E& failure) {
        return failure.message();
    }
    return "no failure";
}

// Sets every control of the node at path back to its default: the device keeps its controls across the
// cases of one process, as a camera keeps them across opens.
inline void resetControls(const char* path)
{
    const int fd = ::open(path, O_RDWR | O_CLOEXEC);
    ASSERT_GE(fd, 0) << path;
    v4l2_queryctrl query{};
    query.id = V4L2_CTRL_FLAG_NEXT_CTRL;
    while (::ioctl(fd, VIDIOC_QUERYCTRL, &query) == 0) {
        if (query.type != V4L2_CTRL_TYPE_CTRL_CLASS) {
            v4l2_control control{query.id, query.default_value};
            EXPECT_EQ(::ioctl(fd, VIDIOC_S_CTRL, &control), 0) << std::hex << query.id;
        }
        query.id |= V4L2_CTRL_FLAG_NEXT_CTRL;
    }
    ::close(fd);
}

inline long long millisecondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start)
            .count();
}

// Each case logs to its own capture (plug-in exceptions' own lines left out) and closes and disposes its
// back end before the store goes.
class V4l2BackendTest : public EmulatedCameraTest
{
protected:
    void SetUp() override
    {
        EmulatedCameraTest::SetUp();
        resetControls(colorNode);
    }

    void TearDown() override
    {
        if (m_proxy) {
            m_proxy->close();
            m_proxy->dispose();
        }
    }

    // A back end for the node at path, with the descriptor of ids selected in its store.
    IO::VideoDeviceProxy& backend(const std::string& path, const HardwareIDs& ids)
    {
        m_store = std::make_unique<Core::DescriptorStore>();
        EXPECT_TRUE(m_store->selectNodeDescriptor(ids, Core::PROFILE_STREAMING));
        m_proxy = std::make_unique<IO::VideoDeviceProxy>(v4l2GUID, true);
        Core::NodeEvent event(nullptr);
        event.devicePath = path;
        event.hardwareIds = ids;
        m_proxy->initialize(&event, m_store.get());
        return *m_proxy;
    }

    IO::VideoDeviceProxy& proxy() { return *m_proxy; }
    const WarningLog& log() const { return m_log; }

private:
    WarningLog m_log{WarningLog::ExceptionLines::Skipped};
    std::unique_ptr<Core::DescriptorStore> m_store;
    std::unique_ptr<IO::VideoDeviceProxy> m_proxy;
};

} // namespace Kestravion::Test
