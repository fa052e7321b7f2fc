// The texts the configuration boxes and change summaries give frame formats, rates and numbers.
#pragma once

#include <QString>

// The format's name ("QQVGA").
QString frameFormatName(int format);
// "QQVGA (160x120)"; the name alone for a format without a size.
QString frameFormatItemText(int format);
// The number in decimal.
QString decimalText(int value);
// "25 fps".
QString frameRateItemText(int rate);
