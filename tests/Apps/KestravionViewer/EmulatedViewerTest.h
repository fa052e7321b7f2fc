// The emulated KV150 as the viewer's items, for the export and recording suites: the session in standalone
// mode, the camera's device, depth and colour items with buffers whose slots the cases fill themselves.
#pragma once

#include "ViewerTestSupport.h"

#include "app/BufferData.h"
#include "app/ColorNodeData.h"
#include "app/DepthNodeData.h"
#include "app/DeviceData.h"
#include "app/KestravionSession.h"

#include <Kestravion/ColorNode.h>
#include <Kestravion/Context.h>
#include <Kestravion/DepthNode.h>
#include <Kestravion/Device.h>

#include <QTest>

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

namespace Kestravion::Test {

// The suite's cases share one session and one set of items, made before its first case and released after
// its last. The session is a client of the server when the suite's name starts with "Client/" (a
// parameterized suite's instantiation), standalone otherwise; gtest runs the plain suites before the
// parameterized ones, so no standalone session follows the server, which keeps the cameras a while after its
// last client.
class EmulatedViewerTest : public testing::Test
{
public:
    static constexpr BufferType DepthBuffers[] = {
            BufferType::Confidence,
            BufferType::Depth,
            BufferType::DepthFloatingPoint,
            BufferType::Vertices,
            BufferType::VerticesFloatingPoint,
            BufferType::Uv,
            BufferType::Combined,
            BufferType::DepthSigma,
    };

    static void SetUpTestSuite()
    {
        viewerTestApplication();
        useScratchSettings();
        const testing::TestSuite* suite = testing::UnitTest::GetInstance()->current_test_suite();
        KestravionSession::setStandalone(!(suite && std::string(suite->name()).starts_with("Client/")));
        Context context = KestravionSession::instance()->getContext();
        // The camera's node list grows as its node servers start.
        const bool arrived = QTest::qWaitFor(
                [&] {
                    const std::vector<Device> devices = context.getDevices();
                    return devices.size() == 1 && Device(devices[0]).getNodes().size() >= 3;
                },
                15000);
        ASSERT_TRUE(arrived) << "the emulated camera did not arrive";
        Device device = context.getDevices()[0];
        s_device = RefCounted::create<DeviceData>(device, std::vector<PropertyBase>());
        for (const Node& node : device.getNodes()) {
            if (node.is<DepthNode>())
                s_depth = RefCounted::create<DepthNodeData>(node, s_device, std::vector<PropertyBase>(),
                                                            nullptr, nullptr, 4.0F);
            else if (node.is<ColorNode>())
                s_color = RefCounted::create<ColorNodeData>(node, s_device, std::vector<PropertyBase>(),
                                                            nullptr, nullptr);
        }
        ASSERT_TRUE(s_depth && s_color);
        s_device->nodes = {s_depth, s_color};
        for (BufferType type : DepthBuffers)
            s_depth->addBuffer(RefCounted::create<BufferData>(s_depth, type));
        s_color->addBuffer(RefCounted::create<BufferData>(s_color, BufferType::Color));
    }

    static void TearDownTestSuite()
    {
        for (RefCounted* item : std::initializer_list<RefCounted*>{s_depth, s_color, s_device}) {
            if (item)
                item->unref();
        }
        s_depth = nullptr;
        s_color = nullptr;
        s_device = nullptr;
        KestravionSession::destroyInstance();
    }

protected:
    static DeviceData* device() { return s_device; }
    static DepthNodeData* depth() { return s_depth; }
    static ColorNodeData* color() { return s_color; }

private:
    static inline DeviceData* s_device = nullptr;
    static inline DepthNodeData* s_depth = nullptr;
    static inline ColorNodeData* s_color = nullptr;
};

} // namespace Kestravion::Test
