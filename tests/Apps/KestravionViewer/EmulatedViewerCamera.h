// The emulated default camera as the panels see it: the context holder in standalone mode in this process,
// the camera once its three nodes are there, and viewer items made for it.
#pragma once

#include "ViewerTestSupport.h"

#include "app/AudioNodeData.h"
#include "app/ColorNodeData.h"
#include "app/DepthNodeData.h"
#include "app/DeviceData.h"
#include "app/KestravionSession.h"

#include <Kestravion/AudioNode.h>
#include <Kestravion/ColorNode.h>
#include <Kestravion/Context.h>
#include <Kestravion/DepthNode.h>
#include <Kestravion/Device.h>

#include <QFormLayout>
#include <QLabel>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace Kestravion::Test {

// The client-mode program of these cases is built with KESTRAVION_VIEWER_CLIENT_MODE: its holder is a
// client of the server the library starts, which then owns the camera.
#ifdef KESTRAVION_VIEWER_CLIENT_MODE
inline constexpr bool viewerCasesStandalone = false;
#else
inline constexpr bool viewerCasesStandalone = true;
#endif

// The holder in the program's mode and the camera; an unset device when no camera with its three nodes came
// within ten seconds.
inline Device emulatedViewerCamera()
{
    viewerTestApplication();
    useScratchSettings();
    KestravionSession::setStandalone(viewerCasesStandalone);
    Context context = KestravionSession::instance()->getContext();
    Device camera;
    static_cast<void>(QTest::qWaitFor(
            [&] {
                const std::vector<Device> devices = context.getDevices();
                if (devices.size() != 1 || Device(devices[0]).getNodes().size() != 3)
                    return false;
                camera = devices[0];
                return true;
            },
            10000));
    return camera;
}

template <typename Kind>
Kind nodeOfKind(Device& device)
{
    for (const Node& node : device.getNodes()) {
        if (node.is<Kind>())
            return node.as<Kind>();
    }
    return Kind();
}

// Releases the item's creation reference at the end of the case.
struct ItemReference
{
    void operator()(RefCounted* item) const { item->unref(); }
};
template <typename Item>
using ItemHandle = std::unique_ptr<Item, ItemReference>;

inline ItemHandle<DeviceData> makeDeviceItem(Device device)
{
    return ItemHandle<DeviceData>(RefCounted::create<DeviceData>(device, device.getType().getProperties()));
}

// The node's item as the arrival makes it: its type's properties, its configurations and its current one.
template <typename Item, typename Kind, typename... Extra>
ItemHandle<Item> makeNodeItem(Kind node, DeviceData* device, Extra... extra)
{
    using Configuration = typename Kind::Configuration;
    return ItemHandle<Item>(
            RefCounted::create<Item>(Node(node), device, node.getType().getProperties(),
                                     std::make_unique<std::vector<Configuration>>(node.getConfigurations()),
                                     std::make_unique<Configuration>(node.getConfiguration()), extra...));
}

// The text of the field in the row whose label reads label; empty when there is none.
inline QString formRowText(QFormLayout* layout, const QString& label, QLabel** field = nullptr)
{
    for (int row = 0; row < layout->rowCount(); ++row) {
        QLayoutItem* labelItem = layout->itemAt(row, QFormLayout::LabelRole);
        QLayoutItem* fieldItem = layout->itemAt(row, QFormLayout::FieldRole);
        auto* labelWidget = labelItem ? qobject_cast<QLabel*>(labelItem->widget()) : nullptr;
        if (!labelWidget || labelWidget->text() != label || !fieldItem)
            continue;
        auto* value = qobject_cast<QLabel*>(fieldItem->widget());
        if (field)
            *field = value;
        return value ? value->text() : QString();
    }
    return QString();
}

// The base of the cases on the camera: the holder and the camera for the suite (the holder goes with the
// suite), pop-ups on, and the camera's device item for each case.
class EmulatedCameraCase : public testing::Test
{
protected:
    static void SetUpTestSuite() { s_camera = emulatedViewerCamera(); }
    static void TearDownTestSuite()
    {
        s_camera = Device();
        KestravionSession::destroyInstance();
    }

    void SetUp() override
    {
        ASSERT_TRUE(s_camera.isSet()) << "no emulated camera with three nodes";
        KestravionSession::setDisablePopups(false);
        device = makeDeviceItem(s_camera);
    }

    static inline Device s_camera;
    ItemHandle<DeviceData> device;
};

} // namespace Kestravion::Test
