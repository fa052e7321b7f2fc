// Frame format texts of the configuration boxes.
#include "panels/ConfigurationNames.h"

#include "foundation/messages/ZQLogger.h"

#include <Kestravion/Enumerations.h>
#include <Kestravion/Exception.h>
#include <Kestravion/Library.h>

QString frameFormatName(int format)
{
    return QString::fromLatin1(
            Kestravion::FrameFormat_toString(static_cast<Kestravion::FrameFormat>(format)).c_str());
}

QString frameFormatItemText(int format)
{
    std::int32_t width = 0;
    std::int32_t height = 0;
    try {
        Kestravion::FrameFormat_toResolution(static_cast<Kestravion::FrameFormat>(format), &width, &height);
    } catch (const Kestravion::Exception& exception) {
        // A format without a size (an odd value in a node's list) is still offered, by its name.
        Kestravion::Utils::writeLog(Kestravion::Utils::ZQ_LOG_WARNING, "Frame format without a size: %",
                                    exception.what());
        return frameFormatName(format);
    }
    return QString("%1 (%2x%3)").arg(frameFormatName(format)).arg(width).arg(height);
}

QString decimalText(int value)
{
    return QString::number(value);
}

QString frameRateItemText(int rate)
{
    return QString("%1 fps").arg(rate);
}
