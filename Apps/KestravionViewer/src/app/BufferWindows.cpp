// Opening a buffer's sub-window in the MDI area.
#include "app/BufferWindows.h"

#include "app/BufferData.h"
#include "app/BufferDisplayWidgetFactory.h"
#include "app/BufferSubWindow.h"
#include "app/BufferWindowSession.h"
#include "app/DeviceData.h"
#include "app/MdiArea.h"
#include "app/NodeData.h"

#include "foundation/messages/ZQLogger.h"

#include <Kestravion/Device.h>
#include <Kestravion/Exception.h>

namespace {

// "%1 [%2 - %3]": the buffer's type, its camera's model and serial. A Kestravion::Exception passes on.
QString bufferWindowTitle(BufferData* buffer)
{
    // Stays a default-constructed handle when the buffer has no node or the node no device data;
    // the calls below are made on it all the same.
    Kestravion::Device device;
    if (buffer->nodeData && buffer->nodeData->deviceData)
        device = buffer->nodeData->deviceData->device;
    const QString model =
            QString::fromStdString(KVR::toStdString(Kestravion::Device::Model_toString_p(device.getModel())));
    const QString serial = QString::fromStdString(KVR::toStdString(device._p_getSerialNumber()));
    // The three-argument arg replaces all markers in one pass, so a percent sign in a model or
    // serial is not taken for a marker.
    return QString("%1 [%2 - %3]").arg(buffer->getTypeName(), model, serial);
}

// Shared by both ways of opening a window. Constructing the BufferSubWindow already links it to
// the buffer and adds the buffer to the session's displayed list, so the tree is notified only
// after that.
BufferSubWindow* showBufferWindow(MdiArea* area, BufferData* buffer, BufferDisplayChoice choice,
                                  const QString& title)
{
    std::unique_ptr<BaseBufferDisplayWidget> widget =
            createBufferDisplayWidget(*buffer, choice, area->displayHost());
    auto window = std::make_unique<BufferSubWindow>(buffer, widget.release(), title, area->session());
    // Kept because the area takes over the window on the next line and the unique_ptr is empty
    // from then on.
    BufferSubWindow* shown = window.get();
    area->addSubWindow(window.release());
    shown->show();
    // The buffer's row turns bold.
    area->session().notifyTreeDataChanged(buffer->modelIndex, buffer->modelIndex);
    return shown;
}

} // namespace

BufferSubWindow* openBufferWindow(MdiArea* area, BufferData* buffer)
{
    QString title;
    try {
        title = bufferWindowTitle(buffer);
    } catch (const Kestravion::Exception& e) {
        // Only the title is lost; the window still opens, with an empty one.
        Kestravion::Utils::writeLog(Kestravion::Utils::ZQ_LOG_WARNING, "Could not create sub-window title: %",
                                    e.what());
    }
    BufferSubWindow* window = showBufferWindow(area, buffer, BufferDisplayChoice::ByType, title);
    NodeData* node = buffer->nodeData;
    const QString name = buffer->getEnablePropertyName();
    // Audio has an empty property name, so its window opens without any count or property write.
    if (node && !name.isEmpty()) {
        BufferWindowSession& session = area->session();
        // One use per window, given back by BufferSubWindow::closeEvent. With Depth Floating Point
        // and Depth Sigma of one node open, enableDepthMapFloatingPoint stands at 2; closing one
        // leaves 1 and the map on, closing the other gives 0 and switches it off. The count stays
        // raised even when the write below is refused, so that the close still balances it.
        session.acquireEnableProperty(node, name);
        session.setNodeBoolProperty(node, name, true);
        if (buffer->type == BufferType::Combined) {
            // Counted as well, so that closing a Confidence window does not take the map from this view.
            session.acquireEnableProperty(node, "enableConfidenceMap");
            session.setNodeBoolProperty(node, "enableConfidenceMap", true);
        }
    }
    return window;
}

// The title is read before anything is built, so a failure leaves buffer, session and area
// untouched. The new window takes no use of the property, yet its closeEvent releases one; the use
// taken for the window it replaces must therefore still be held.
BufferSubWindow* createBufferWindow(MdiArea* area, BufferData* buffer)
{
    QString title;
    try {
        title = bufferWindowTitle(buffer);
    } catch (const Kestravion::Exception&) {
        return nullptr;
    }
    return showBufferWindow(area, buffer, BufferDisplayChoice::Plain, title);
}
