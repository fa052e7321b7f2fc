// A main window on a session of the test's own: lists of its own with the requests and pages noted, and
// devices, nodes and buffers made on unset library handles.
#pragma once

#include "ViewerTestSupport.h"

#include "app/BufferData.h"
#include "app/DeviceData.h"
#include "app/KestravionViewer.h"
#include "app/MainWindowSession.h"
#include "app/NodeData.h"
#include "app/ViewerResources.h"
#include "panels/DeviceTreeModel.h"
#include "panels/DeviceTreeView.h"

#include <Kestravion/Exception.h>
#include <Kestravion/Interface.h>
#include <Kestravion/Property.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Kestravion::Test {

// Notes each request and page the tree asks for, as "registerNode 1" or "showDevice".
class RecordingSession : public MainWindowSession
{
public:
    unsigned int getDeviceCount() override { return static_cast<unsigned int>(devices.size()); }
    // A row outside the list throws from at() instead of reading past its end.
    DeviceData* getDevice(int row) override { return devices.at(static_cast<std::size_t>(row)); }
    void appendDevice(DeviceData* device) override
    {
        // Taken before the push, the size is the row the device is about to get: 0 for the first
        // one. Unlike this, appendNode leaves listIndex to whoever inserts the node.
        device->listIndex = static_cast<int>(devices.size());
        devices.push_back(device);
    }
    void appendNode(NodeData* node) override { node->deviceData->nodes.push_back(node); }
    void removeDevice(DeviceData* device) override
    {
        // The list's reference goes last, since it may be the one that keeps the device alive.
        renumberAfterErasing(devices, device);
        device->unref();
    }
    // Closes the node's windows without touching its maps, as the context holder does.
    void removeNode(NodeData* node) override
    {
        // removeBuffer changes only the list of displayed buffers, so the node's own buffers can
        // be walked meanwhile.
        for (BufferData* buffer : node->buffers) {
            if (buffer->subWindow) {
                removeBuffer(buffer);
                window->removeSubWindow(buffer);
            }
        }
        // The uses are keyed by the node's address, so they must go with it: a later node made at
        // the same address would start with its counts. erase gives the next entry, as the erased
        // one can no longer be stepped from.
        for (auto entry = enableUses.begin(); entry != enableUses.end();)
            entry = entry->first.first == node ? enableUses.erase(entry) : std::next(entry);
        // The node leaves its device's list while deviceData still leads there; cleared first, the
        // later nodes would keep their old rows.
        if (node->deviceData)
            renumberAfterErasing(node->deviceData->nodes, node);
        node->deviceData = nullptr;
        node->unref();
    }
    void setDeviceTreeView(DeviceTreeView* view) override { treeView = view; }
    void pauseStreaming() override { frozen = true; }
    bool isFrozen() const override { return frozen; }

    void registerNode(NodeData*, bool doRegister) override { note("registerNode", doRegister); }
    void requestNodeControl(NodeData*, bool request) override { note("requestNodeControl", request); }
    void registerDevice(DeviceData*, bool doRegister) override { note("registerDevice", doRegister); }
    void requestDeviceControl(DeviceData*, bool request) override { note("requestDeviceControl", request); }
    void updateNodeBufferWindows(NodeData*) override { calls.push_back("updateNodeBufferWindows"); }
    void setSelectedItem(DeviceNodeBufferData* item) override { selectedItem = item; }
    KestravionViewer* getMainWindow() override { return window; }
    void showNothing() override { calls.push_back("showNothing"); }
    void showNode(NodeData*) override { calls.push_back("showNode"); }
    void showDevice(DeviceData*) override { calls.push_back("showDevice"); }
    void promptApplyChanges() override { calls.push_back("promptApplyChanges"); }
    // Noted, and passed on to the library only when the case asks for it.
    bool setNodeBoolProperty(NodeData* node, const QString& name, bool value) override
    {
        // Noted before the write, so that a write the library refuses is in the list too. Without
        // writeToLibrary the caller is told it succeeded.
        propertyWrites.push_back({node, name, value});
        if (!writeToLibrary)
            return true;
        try {
            Property<bool>::setValue(Interface(node->node), name.toLocal8Bit().constData(), value);
        } catch (const Exception&) {
            return false;
        }
        return true;
    }
    void addBuffer(BufferData* buffer) override { displayedBuffers.push_back(buffer); }
    void removeBuffer(BufferData* buffer) override { std::erase(displayedBuffers, buffer); }
    const std::vector<BufferData*>& getDisplayedBuffers() const { return displayedBuffers; }
    void acquireEnableProperty(const NodeData* node, const QString& name) override
    {
        // A first use makes the entry at 0 and counts it to 1. Two acquires followed by one
        // release leave 1, and 0 tells the caller that nobody needs the property any more.
        ++enableUses[{node, name}];
    }
    int releaseEnableProperty(const NodeData* node, const QString& name) override
    {
        return --enableUses[{node, name}];
    }
    void notifyTreeDataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight) override
    {
        // Until the window has handed over its view, or with an invalid index, there is nothing to
        // redraw and the notice is dropped.
        if (treeView && treeView->model() && topLeft.isValid())
            emit treeView->model()->dataChanged(topLeft, bottomRight);
    }

    struct PropertyWrite
    {
        NodeData* node;
        QString name;
        bool value;
        bool operator==(const PropertyWrite&) const = default;
    };

    std::vector<DeviceData*> devices;
    std::vector<std::string> calls;
    DeviceNodeBufferData* selectedItem = nullptr;
    // Set by the fixture after the window is built, so getMainWindow gives null while the window's
    // constructor runs.
    KestravionViewer* window = nullptr;
    std::vector<PropertyWrite> propertyWrites;
    bool writeToLibrary = false;
    bool frozen = false;
    std::vector<BufferData*> displayedBuffers;
    std::map<std::pair<const NodeData*, QString>, int> enableUses;
    DeviceTreeView* treeView = nullptr;

private:
    void note(const char* name, bool value) { calls.push_back(std::string(name) + (value ? " 1" : " 0")); }
    // The later items move up a row.
    template <typename Item>
    static void renumberAfterErasing(std::vector<Item*>& items, Item* item)
    {
        // With rows 0, 1 and 2, erasing row 1 gives the last item row 1. An item that is not in
        // the list changes nothing.
        const auto found = std::find(items.begin(), items.end(), item);
        if (found != items.end())
            for (auto later = items.erase(found); later != items.end(); ++later)
                --(*later)->listIndex;
    }
};

// The window under test talks to a RecordingSession in place of the real context holder. Rows are
// added and removed through the tree's model, which passes them to the session's lists, so the
// model, the lists and each item's listIndex stay in step.
class ViewerWindowTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // The order counts: a widget needs the application, and the settings store keeps the
        // folder it finds on first use, so the scratch folder is set before the window can read a
        // preference.
        viewerTestApplication();
        useScratchSettings();
        initViewerResources();
        window = std::make_unique<KestravionViewer>(session);
        session.window = window.get();
        model = static_cast<DeviceTreeModel*>(tree()->model());
    }
    void TearDown() override
    {
        // The session's lists hold the items' first references.
        while (session.getDeviceCount() > 0) {
            // Nodes go before their device, always from row 0 because the rest move up. The loops
            // end only because each removal reaches the session's lists through the model.
            DeviceData* device = session.getDevice(0);
            while (!device->nodes.empty())
                model->removeItem(0, device->modelIndex);
            model->removeItem(0, QModelIndex());
        }
        // The window works on the session, so it goes first.
        window.reset();
    }

    DeviceTreeView* tree() const { return window->form().treeView; }

    // A device row at the end of the tree.
    DeviceData* addDevice()
    {
        auto* device =
                RefCounted::create<DeviceData>(Kestravion::Device(), std::vector<Kestravion::PropertyBase>());
        // The count is read before the insertion and is therefore the row after the last device.
        EXPECT_TRUE(model->insertItem(static_cast<int>(session.getDeviceCount()), device, QModelIndex()));
        return device;
    }
    // A node row at the end of the device's rows, with buffers of the given types.
    NodeData* addNode(DeviceData* device, std::vector<BufferType> types)
    {
        auto* node = RefCounted::create<NodeData>(Kestravion::Node(), device,
                                                  std::vector<Kestravion::PropertyBase>());
        // The buffers are in place before the node's row is, so the tree meets a complete node.
        for (BufferType type : types)
            node->addBuffer(RefCounted::create<BufferData>(node, type));
        // The session does not number nodes when it appends them, so the row is set here, before
        // the insertion uses it.
        node->listIndex = static_cast<int>(device->nodes.size());
        EXPECT_TRUE(model->insertItem(node->listIndex, node, device->modelIndex));
        return node;
    }
    // The item's index as the model makes it now.
    QModelIndex indexOf(DeviceNodeBufferData* item) const
    {
        // An index needs its parent's index, so this climbs from buffer to node to device. A
        // buffer's row is its position in the node's list, looked up each time.
        if (item->kind == DeviceNodeBufferData::DeviceKind)
            return model->index(item->listIndex, 0);
        if (item->kind == DeviceNodeBufferData::NodeKind)
            return model->index(item->listIndex, 0, indexOf(static_cast<NodeData*>(item)->deviceData));
        NodeData* node = static_cast<BufferData*>(item)->nodeData;
        const auto row = std::find(node->buffers.begin(), node->buffers.end(), item) - node->buffers.begin();
        return model->index(static_cast<int>(row), 0, indexOf(node));
    }
    void select(DeviceNodeBufferData* item)
    {
        // Goes through the selection model, so the window reacts as to a user's choice; whatever
        // was selected before is dropped.
        tree()->selectionModel()->select(indexOf(item), QItemSelectionModel::ClearAndSelect);
    }

    // Declared before the window, so it is also destroyed after it.
    RecordingSession session;
    std::unique_ptr<KestravionViewer> window;
    DeviceTreeModel* model = nullptr;
};

} // namespace Kestravion::Test
