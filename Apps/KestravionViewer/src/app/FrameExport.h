// The main window's File > Export actions: a node's frozen frame as a CSV file and its camera's calibration
// as the YAML document.
#pragma once

class NodeData;
class QString;
class QWidget;

// Main thread only: the main window's export actions call these with the selected node (null does
// nothing). Each asks for a file with a save dialog parented to parent; a cancelled dialog writes nothing.
// A file that cannot be created shows the warning "Could not create file <path>", one that cannot be written
// to its end "Could not write file <path>". Each buffer is read under its mutex, from its front slot.

// CSV of the frame on screen: the time lines, for a depth node the acceleration, then the lines of every
// buffer whose map is switched on in the library (Combined never); a colour node's image as R;G;B.
void exportCurrentFrame(QWidget* parent, NodeData* node);
// What exportCurrentFrame writes once the file has been chosen.
void exportCurrentFrameTo(const QString& path, NodeData& node);

// The calibration document of the node's camera, written whole once the library has given all of it; a
// library failure shows the warning "Could not export ROM content: <message>" and writes nothing.
void exportCalibration(QWidget* parent, NodeData* node);
