// Fuzz target: arbitrary frame bytes read as a per-frame metadata block through a bounds-checked reader, and
// the same bytes given to the block's part readers directly; a valid record must survive being written and
// read again.
#include "rom/metadata/Metadata.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <vector>

namespace {

using namespace Kestravion::Meta;

struct Frame
{
    const uint8_t* bytes;
    std::size_t size;
};

// The parser may ask only for bytes before the end it was given.
void readFrame(const MetadataArgs& args, unsigned char* destination, unsigned int position,
               unsigned int count)
{
    const auto* frame = static_cast<const Frame*>(args.context);
    if (std::size_t{position} + count > args.end || args.end > frame->size)
        std::abort();
    std::memcpy(destination, frame->bytes + position, count);
}

Metadata read(const uint8_t* bytes, std::size_t size, unsigned int flags)
{
    Frame frame{bytes, size};
    MetadataArgs args;
    args.context = &frame;
    args.rawData = bytes;
    args.end = static_cast<uint32_t>(size);
    args.flags = flags;
    return Metadata::deserialize(args, readFrame);
}

} // namespace

// Input: a control byte (bit 0: no IMU board; bit 1: version word forced to 3, bit 2 to 4; bit 3: the frame
// padded with zeros to a whole block, so that short inputs reach the whole block too), then the frame, whose
// end is the block's end.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    if (size < 1 || size > 1u << 16)
        return 0;
    const uint8_t control = data[0];
    const unsigned int flags = control & 0x1;
    std::vector<uint8_t> frame(data + 1, data + size);
    if (control & 0x8)
        frame.resize(std::max<std::size_t>(frame.size(), Metadata::s_blockSize), 0);
    if ((control & 0x6) && frame.size() >= Metadata::s_blockSize) {
        const std::size_t version = frame.size() - Metadata::s_blockSize + Metadata::s_versionOffset;
        frame[version] = (control & 0x4) ? 4 : 3;
        frame[version + 1] = 0;
    }

    const Metadata metadata = read(frame.data(), frame.size(), flags);
    std::ostringstream text;
    text << metadata;
    metadata.imuBoardConfig.getLedsColor();

    if (metadata.valid) {
        const std::vector<uint8_t> block =
                Metadata::serialize(metadata, static_cast<unsigned char>(metadata.metaDataVersion), flags);
        if (!(read(block.data(), block.size(), flags) == metadata))
            std::abort();
    }

    // The part readers over exactly the bytes there are.
    ButtonData::deserialize(frame.data(), static_cast<unsigned int>(frame.size()), 4, flags);
    MetadataSerializer::deserialize<IMUBoardConfig>(frame.data(), static_cast<unsigned int>(frame.size()), 4,
                                                    flags);
    return 0;
}
