// The configuration of a colour stream: frame format, frame rate, power-line frequency and compression.
#pragma once

#include "plugin-framework/configurations/Configuration.h"

#include "include/Kestravion/EnumerationValues.h"

namespace Kestravion {

// Named "COFF<frame format>FR<frame rate>PLF<power-line frequency>COMP<compression type>", all as numbers;
// every setter renames it.
class ColorConfiguration : public Configuration
{
public:
    ColorConfiguration();
    ColorConfiguration(FrameFormat frameFormat, int framerate, PowerLineFrequency powerLineFrequency,
                       CompressionType compressionType);
    // Copies every field, the name included.
    explicit ColorConfiguration(const ColorConfiguration* other);
    ~ColorConfiguration() override;

    FrameFormat getFrameFormat() const { return m_frameFormat; }
    int getFramerate() const { return m_framerate; }
    PowerLineFrequency getPowerLineFrequency() const { return m_powerLineFrequency; }
    CompressionType getCompressionType() const { return m_compressionType; }
    void setFrameFormat(FrameFormat frameFormat);
    void setFramerate(int framerate);
    void setPowerLineFrequency(PowerLineFrequency powerLineFrequency);
    void setCompressionType(CompressionType compressionType);

    // Compares the four values; the names play no part.
    bool isEqual(const ColorConfiguration* other) const;
    // A new configuration (count 1, the caller's) copied from this one.
    virtual ColorConfiguration* clone() const;

private:
    void updateConfigName();

    FrameFormat m_frameFormat = FRAME_FORMAT_UNKNOWN;
    int m_framerate = 0;
    PowerLineFrequency m_powerLineFrequency = POWER_LINE_FREQUENCY_DISABLED;
    CompressionType m_compressionType = COMPRESSION_TYPE_YUY2;
};

} // namespace Kestravion
