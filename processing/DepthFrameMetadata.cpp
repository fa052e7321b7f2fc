// Calc::DepthNodeDataProcessor: the metadata block hidden in the sign bits of "M8IQ" frames, and what the
// node and the processor do with it.
#include "processing/DepthNodeDataProcessor.h"

#include "rom/metadata/Metadata.h"

#include <cstring>

namespace Kestravion::Calc {

namespace {

// Reads metadata bytes from the frame, one byte from the sign bits of eight words; bytes beyond the stream
// read as zeros.
void readMetadataBytes(const Meta::MetadataArgs& args, unsigned char* destination, unsigned int position,
                       unsigned int count)
{
    auto* processor = static_cast<Processor*>(args.context);
    if (position > args.end || count > args.end - position) {
        std::memset(destination, 0, count);
        return;
    }
    processor->lock().assertHeld();
    processor->extractMetadataBits(static_cast<const std::int16_t*>(args.rawData), destination,
                                   static_cast<int>(position * 8), count);
}

// Sensor 112 reports 12 bits, sign in bit 11.
float sensor112Value(std::int16_t reading)
{
    const int bits = reading & 0x0FFF;
    return static_cast<float>(bits & 0x0800 ? bits - 0x1000 : bits);
}

} // namespace

void DepthNodeDataProcessor::readFrameMetadata(RawFrame& frame, const std::uint8_t* raw, int rawSize)
{
    Meta::MetadataArgs args;
    args.context = m_processor.get();
    args.rawData = raw;
    // One metadata byte a 32-byte block of the frame.
    args.end = static_cast<std::uint32_t>(rawSize) / 32;
    args.flags = (m_deviceCapabilities & imuBoardCapability) ? 0 : Meta::s_noImuBoardFlag;
    const Meta::Metadata metadata = Meta::Metadata::deserialize(args, readMetadataBytes);
    ProcessorHost& node = host();
    if (metadata.valid) {
        node.setImuFwVersion(metadata.imuBoardConfig.firmwareVersion);
        node.setImuLedsColor(Meta::IMUBoardConfig(metadata.imuBoardConfig).getLedsColor());
        node.updateButtons(metadata.buttons, frame.getTimeOfArrival());
        if (metadata.registers.valid) {
            // A change is acted on once, on the first frame that reports it; the node's answer may be a new
            // configuration, applied on this thread.
            const std::uint16_t sectionUID = metadata.registers.halfWords.front();
            if (sectionUID != m_sectionUID) {
                m_sectionUID = sectionUID;
                node.selectConfigurationBySectionUID(sectionUID);
            }
            const int laser = metadata.registers.trailingHalfWords.back();
            if (laser != m_laser) {
                m_laser = laser;
                m_processor->selectLaser(laser);
            }
        }
        const Meta::TemperatureData& temperatures = metadata.temperatures;
        const struct
        {
            std::uint32_t id;
            float value;
        } readings[] = {
                {10, static_cast<float>(temperatures.sensor103A)},
                {11, static_cast<float>(temperatures.sensor103B)},
                {12, static_cast<float>(temperatures.sensor103C)},
                {13, static_cast<float>(temperatures.sensor103D)},
                {274, sensor112Value(temperatures.sensor112)},
                {66, static_cast<float>(temperatures.sensorImu)},
        };
        for (const auto& reading : readings)
            if (m_sensorValues.contains(reading.id))
                m_sensorValues.set(reading.id, reading.value);
        node.updateSensorValues(m_sensorValues);
    }
    frame.setMetadata(metadata);
    recordLastSample(frame);
}

} // namespace Kestravion::Calc
