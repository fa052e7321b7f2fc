// The register file's hooks: what a read answers, and what a write hook sees.
#include "camera-model/RegisterFile.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <utility>
#include <vector>

namespace Kestravion::CameraModel {
namespace {

constexpr uint32_t address = 0x10;
// Set apart from the hooked register, so a hook or queue that leaked to another address would show
// here.
constexpr uint32_t neighbour = 0x11;

TEST(RegisterFileTest, AReadTakesAQueuedValueFirstThenTheHookThenTheStoredValue)
{
    struct Case
    {
        const char* what;
        std::vector<uint32_t> queued;
        bool hooked;
        // Expected answers in order; the length also decides how many reads the test makes.
        std::vector<uint32_t> reads;
    };
    for (const Case& reading : {
                 Case{"the stored value", {}, false, {5, 5}},
                 Case{"queued values, then the stored one", {1, 2}, false, {1, 2, 5}},
                 Case{"the hook, given the stored value", {}, true, {0x105, 0x105}},
                 Case{"queued values before the hook", {1}, true, {1, 0x105}},
         }) {
        RegisterFile file;
        file.set(address, 5);
        file.set(neighbour, 7);
        if (reading.hooked)
            file.onRead(address, [](uint32_t stored) { return stored + 0x100; });
        file.queueReads(address, reading.queued);
        std::vector<uint32_t> seen;
        for (std::size_t i = 0; i < reading.reads.size(); ++i)
            seen.push_back(file.read(address));
        EXPECT_EQ(seen, reading.reads) << reading.what;
        // Queued and hooked reads count like plain ones, so the second case counts 3.
        EXPECT_EQ(file.reads(address), static_cast<int>(reading.reads.size())) << reading.what;
        EXPECT_EQ(file.read(neighbour), 7u) << reading.what;
        // Neither the queue nor the hook has changed what is stored.
        EXPECT_EQ(file.value(address), 5u) << reading.what;
    }
}

// The hook runs after the value is stored and may use the file; presets and other addresses do not run it,
// and what it presets is not logged as the host's.
TEST(RegisterFileTest, AWriteHookSeesEachValueTheHostWritesOnceStored)
{
    RegisterFile file;
    std::vector<std::pair<uint32_t, uint32_t>> seen;
    file.onWrite(address, [&file, &seen](uint32_t value) {
        // Reading the file inside the hook proves the order: the pair's halves match only if the
        // value was stored first.
        seen.emplace_back(value, file.value(address));
        file.set(neighbour, value * 2);
    });
    file.write(address, 1);
    file.write(address, 7);
    // Had this preset run the hook, a pair {9, 9} would follow and the neighbour would hold 18,
    // not 14.
    file.set(address, 9);
    file.write(neighbour + 1, 3);
    EXPECT_EQ(seen, (std::vector<std::pair<uint32_t, uint32_t>>{{1, 1}, {7, 7}}));
    EXPECT_EQ(file.value(neighbour), 14u);
    // The log keeps the unhooked write to 0x12 but neither preset, the hook's own included.
    EXPECT_EQ(file.writes(),
              (std::vector<RegisterFile::Write>{{address, 1}, {address, 7}, {neighbour + 1, 3}}));
}

TEST(RegisterFileTest, ALaterHookReplacesTheEarlier)
{
    RegisterFile file;
    std::vector<uint32_t> written;
    file.onRead(address, [](uint32_t) { return 1u; });
    file.onRead(address, [](uint32_t) { return 2u; });
    file.onWrite(address, [&written](uint32_t) { written.push_back(1); });
    file.onWrite(address, [&written](uint32_t) { written.push_back(2); });
    file.write(address, 0);
    EXPECT_EQ(file.read(address), 2u);
    // One write yields one entry; if both hooks ran, this would be {1, 2}.
    EXPECT_EQ(written, std::vector<uint32_t>{2});
}

} // namespace
} // namespace Kestravion::CameraModel
