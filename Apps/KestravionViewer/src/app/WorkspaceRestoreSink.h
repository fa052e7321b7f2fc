// Where a node's workspace restore hands its results: the windows, pop-ups, registration and control for the
// main thread, and the configurations for the context holder.
#pragma once

#include <Kestravion/AudioNode.h>
#include <Kestravion/ColorNode.h>
#include <Kestravion/Context.h>
#include <Kestravion/DepthNode.h>

#include <QPoint>
#include <QSize>
#include <QString>

class BufferData;
class NodeData;

// The restore owns this interface; the working thread implements it with its signals (addBuffer and popup
// blocking until the main thread has handled them) and the holder's configuration operations, tests with a
// sink of their own. Called on the thread that runs the restore.
class WorkspaceRestoreSink
{
public:
    virtual ~WorkspaceRestoreSink() = default;

    virtual Kestravion::Context getContext() = 0;
    // Opens the buffer's window there with that 3-D camera, unless it has one.
    virtual void addBuffer(BufferData* buffer, QPoint position, QSize size, bool maximized, float x, float y,
                           float z, float distance, float pan, float tilt) = 0;
    // Level 2 is a warning.
    virtual void popup(int level, const QString& text) = 0;
    virtual void registerNode(NodeData* node) = 0;
    virtual void controlNode(NodeData* node) = 0;
    // Once for each restore, however it ends.
    virtual void jobDone(NodeData* node) = 0;
    // Sets the configuration on the node and records it in the node's item; a refusal raises the library's
    // exception.
    virtual void setDepthConfiguration(NodeData* node, const Kestravion::DepthNode::Configuration& value) = 0;
    virtual void setColorConfiguration(NodeData* node, const Kestravion::ColorNode::Configuration& value) = 0;
    virtual void setAudioConfiguration(NodeData* node, const Kestravion::AudioNode::Configuration& value) = 0;
};
