// Number texts of the display widgets' read-outs.
#pragma once

#include <QString>

// The shortest text that reads back as the same float, in general notation ("0.1", "1e-05", "1234.5").
QString shortestGeneral(float value);
