// A connected node's part of the saved workspace applied again: its windows, configuration, properties,
// registration and control.
#pragma once

class NodeData;
class WorkspaceRestoreSink;

// Runs on the working thread, one node at a time. Matches the node to the first saved node entry of its type
// on a camera of its serial; then, through the sink and in this order: the saved buffer windows, the saved
// configuration (under control taken for the job when the viewer holds none, given back afterwards), the
// saved writable properties (one warning with the count of those refused), the registration and control
// requests, and jobDone in every case. A node marked disconnected, one whose serial stays empty or cannot be
// read, and one without an entry get only jobDone. An empty serial is asked again up to four times,
// 500 ms apart, except for a depth node.
void restoreNodeWorkspace(NodeData* node, WorkspaceRestoreSink& sink);
