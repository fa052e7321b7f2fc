// The table-driven conversion of YUYV 4:2:2 colour frames into blue-green-red pixels (BT.601 studio range).
#pragma once

// Fills the tables once; the main window calls it on the GUI thread before any frame arrives, after which
// any thread may convert.
void initYuvTables();

// Converts n / 2 groups of Y0 U Y1 V into two pixels of three bytes (blue, green, red) each; an odd last
// pixel is left unwritten.
void yuyvToBgr(unsigned char* destination, const unsigned char* source, int pixelCount);

// Copies n pixels of three bytes each.
void copyRgbPixels(unsigned char* destination, const unsigned char* source, int pixelCount);
