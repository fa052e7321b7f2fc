// Tests of frame-buffer references against real POSIX shared memory (run in the sandbox, which gives a
// private /dev/shm): the wire form, bounds checks on outside input, mapping on first use, and mappings that
// outlive the producer and the registry while a reference uses them.
#include <Kestravion/Pointer.h>
#include <Kestravion/Values.h>

#include "foundation/messages/UException.h"
#include "foundation/serialisation/BinaryReader.h"
#include "foundation/serialisation/BinaryWriter.h"
#include "remote/PointerPrivate.h"
#include "remote/SegmentMappingCache.h"
#include "remote/SharedMemoryRegistry.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <functional>
#include <memory>
#include <new>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace Kestravion {
namespace {

using Utils::BinaryReader;
using Utils::BinaryWriter;
using Utils::ByteArray;

// An absent reference is this id alone on the wire, eight bytes with no geometry after it. Zero is
// not the marker.
constexpr std::uint64_t absent = ~std::uint64_t{0};

// One buffer of a producer: the shared-memory object, filled with the bytes 0, 1, 2... (mod 251), mapped
// for writing. The destructor unmaps and removes it, as a node server does when its stream ends.
class ProducerBuffer
{
public:
    // Index and id go into the name just as readerMappings() builds it; change one and the other
    // must follow, or every mapping count drops to zero.
    ProducerBuffer(std::uint64_t segmentId, int bufferIndex, std::size_t size)
        : m_name("/KestravionSDK_" + std::to_string(segmentId) + "_" + std::to_string(bufferIndex))
        , m_size(size)
    {
        // O_EXCL makes creation fail when the name already exists, so a test never runs on bytes
        // or a size left by another producer.
        const int descriptor = shm_open(m_name.c_str(), O_RDWR | O_CREAT | O_EXCL, 0600);
        // A new shared-memory object has length zero. Without ftruncate, the fill loop would touch
        // pages past its end and die with SIGBUS.
        if (descriptor < 0 || ftruncate(descriptor, static_cast<off_t>(size)) != 0)
            throw std::runtime_error("cannot create " + m_name);
        m_bytes = static_cast<unsigned char*>(
                mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, descriptor, 0));
        // The mapping keeps the object open by itself, so the descriptor is no longer needed.
        close(descriptor);
        // 251 does not divide a page or any other power of two, so a read from the wrong page
        // shows: offset 4096 holds 4096 % 251 = 80, not the 0 found at offset 0.
        for (std::size_t index = 0; index < size; ++index)
            m_bytes[index] = static_cast<unsigned char>(index % 251);
    }
    ~ProducerBuffer() { remove(); }
    // A copy would unmap and unlink the same buffer a second time.
    ProducerBuffer(const ProducerBuffer&) = delete;
    ProducerBuffer& operator=(const ProducerBuffer&) = delete;

    void remove()
    {
        // A null m_bytes marks a buffer already removed, so the destructor may follow an explicit
        // call.
        if (!m_bytes)
            return;
        munmap(m_bytes, m_size);
        // Unlinking takes away only the name. Readers that have mapped the object keep its memory,
        // but nobody can open it by name any more.
        shm_unlink(m_name.c_str());
        m_bytes = nullptr;
    }

private:
    std::string m_name;
    std::size_t m_size;
    unsigned char* m_bytes = nullptr;
};

// Writes the id as eight bytes and then each field as an int. A complete reference has four
// fields; tests pass fewer, or values out of range, to build bad input.
ByteArray wireForm(std::uint64_t segmentId, std::vector<int> fields)
{
    BinaryWriter writer;
    writer.write(static_cast<unsigned long long>(segmentId));
    for (const int field : fields)
        writer.write(field);
    return writer.toByteArray();
}

// Only parses: the segment need not exist, because opening and mapping wait for the conversion to
// a raw pointer.
template <typename T>
Pointer<T> read(const ByteArray& bytes)
{
    BinaryReader reader(bytes.data(), bytes.size());
    return Pointer<T>(reader);
}

// Returns a vector, as bytesOf() does, so that EXPECT_EQ can compare the two by content.
template <typename T>
std::vector<unsigned char> serialized(const Pointer<T>& reference)
{
    BinaryWriter writer;
    reference.serialize(writer);
    const ByteArray bytes = writer.toByteArray();
    return std::vector<unsigned char>(bytes.data(), bytes.data() + bytes.size());
}

std::vector<unsigned char> bytesOf(const ByteArray& bytes)
{
    return std::vector<unsigned char>(bytes.data(), bytes.data() + bytes.size());
}

bool endsWith(const std::string& text, const std::string& end)
{
    // The size test has to come first: with a shorter text the unsigned subtraction would wrap and
    // compare() would throw std::out_of_range.
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// How many read-only shared mappings of a segment /proc/self/maps lists: the reader's, not the producer's.
int readerMappings(std::uint64_t segmentId, int bufferIndex)
{
    const std::string name =
            "/dev/shm/KestravionSDK_" + std::to_string(segmentId) + "_" + std::to_string(bufferIndex);
    int count = 0;
    std::ifstream maps("/proc/self/maps");
    for (std::string line; std::getline(maps, line);) {
        // The kernel adds " (deleted)" to the path once the producer has unlinked it. Matching the
        // end of the line keeps buffer 1 from also counting buffer 10. The "r--s" permissions
        // leave out the producer's own mapping, which is writable.
        if ((endsWith(line, name) || endsWith(line, name + " (deleted)")) &&
            line.find(" r--s ") != std::string::npos)
            ++count;
    }
    return count;
}

TEST(PointerWireTest, AnAbsentReferenceHasNoMap)
{
    const ByteArray bytes = wireForm(absent, {});
    const Pointer<short> reference = read<short>(bytes);
    EXPECT_EQ(reference.size(), 0);
    EXPECT_EQ(static_cast<const short*>(reference), nullptr);
    EXPECT_EQ(reference.name(), absent);
    EXPECT_EQ(serialized(reference), bytesOf(bytes));
    EXPECT_EQ(serialized(Pointer<short>()), bytesOf(bytes));
}

TEST(PointerWireTest, AReferenceRoundTripsItsFields)
{
    // The arguments are id, buffer index, offset, byte size and buffer size. 400 bytes make 100
    // floats.
    const Pointer<float> written(0x123400000001ull, 3, 64, 400, 4096);
    const std::vector<unsigned char> bytes = serialized(written);
    // Eight bytes of id and four ints of four bytes: 8 + 16 = 24.
    ASSERT_EQ(bytes.size(), 24u);
    BinaryReader reader(bytes.data(), static_cast<int>(bytes.size()));
    const Pointer<float> readBack(reader);
    EXPECT_EQ(readBack.name(), 0x123400000001ull);
    EXPECT_EQ(readBack.size(), 100);
    EXPECT_EQ(serialized(readBack), bytes);
}

TEST(PointerWireTest, TheSizeCountsElements)
{
    // Byte size divided by element size: 600 / 6, 1200 / 12 and 800 / 8 each give 100. The last
    // case has a map of 7 bytes in a buffer of 8, and it is the map that counts.
    EXPECT_EQ((Pointer<Vertex>(1, 0, 0, 600, 600).size()), 100);
    EXPECT_EQ((Pointer<FPVertex>(1, 0, 0, 1200, 1200).size()), 100);
    EXPECT_EQ((Pointer<UV>(1, 0, 0, 800, 800).size()), 100);
    EXPECT_EQ((Pointer<unsigned char>(1, 0, 0, 7, 8).size()), 7);
}

TEST(PointerWireTest, SegmentIdZeroMapsNothing)
{
    // No such segment exists, so an attempt to map it would throw std::bad_alloc. The null result
    // shows that none is made, while the size is still worked out as 20 / 2 = 10.
    const Pointer<short> reference = read<short>(wireForm(0, {0, 0, 20, 20}));
    EXPECT_EQ(static_cast<const short*>(reference), nullptr);
    EXPECT_EQ(reference.size(), 10);
}

// The geometry comes from the server: a map outside its buffer is refused when it is read.
TEST(PointerWireTest, AMapOutsideItsBufferIsRefused)
{
    // The overflow row matters most: 2147483640 + 16 is 9 above the int32 maximum, and a sum
    // wrapped to a negative value would pass a plain comparison with 1024. In the first row 100 +
    // 1000 = 1100 exceeds 1024.
    const struct
    {
        const char* what;
        std::vector<int> fields; // buffer index, offset, byte size, buffer size
    } cases[] = {
            {"past the end", {0, 100, 1000, 1024}},
            {"offset overflowing int32", {0, 2147483640, 16, 1024}},
            {"negative offset", {0, -4, 8, 1024}},
            {"negative size", {0, 0, -8, 1024}},
            {"negative buffer", {0, 0, 0, -1}},
            {"buffer index above 127", {128, 0, 8, 1024}},
            {"negative buffer index", {-1, 0, 8, 1024}},
            {"offset not aligned for floats", {0, 2, 8, 1024}},
    };
    for (const auto& bad : cases) {
        const ByteArray bytes = wireForm(7, bad.fields);
        // UIOException shows that the reader refused the geometry; a failed mapping would throw
        // std::bad_alloc instead.
        EXPECT_THROW(read<float>(bytes), Utils::UIOException) << bad.what;
    }
    // Both limits at once: an odd offset is fine for single bytes, and 3 + 5 = 8 ends exactly at
    // the buffer's end.
    EXPECT_NO_THROW(read<unsigned char>(wireForm(7, {0, 3, 5, 8})));
}

TEST(PointerWireTest, AShortReplyFails)
{
    // Three of the four ints: the buffer size is not there.
    ByteArray bytes = wireForm(7, {0, 0, 8});
    EXPECT_THROW(read<float>(bytes), Utils::UIOException);
    bytes = wireForm(absent, {});
    BinaryReader reader(bytes.data(), bytes.size() - 1);
    // The object needs its name. Written as a statement, Pointer<float>(reader); would declare a
    // new variable called reader and read nothing.
    EXPECT_THROW(Pointer<float> reference(reader), Utils::UIOException);
}

class PointerMappingTest : public testing::Test
{
protected:
    // The cache belongs to the process, not to a fixture object, so a mapping left in it would
    // change the counts in the next test.
    void TearDown() override { KVR::SegmentMappingCache::releaseAll(); }
};

TEST_F(PointerMappingTest, ConvertsToTheMapInsideTheBuffer)
{
    ProducerBuffer buffer(41, 2, 4096);
    const Pointer<unsigned char> first(41, 2, 100, 50, 4096);
    const Pointer<unsigned char> second(41, 2, 300, 50, 4096);
    const unsigned char* a = first;
    const unsigned char* b = second;
    ASSERT_NE(a, nullptr);
    // The offsets differ by 300 - 100 = 200. Two separate mappings would give unrelated addresses.
    EXPECT_EQ(b - a, 200) << "two maps of one buffer share one mapping";
    EXPECT_EQ(a[0], 100);
    EXPECT_EQ(b[49], (300 + 49) % 251);
    EXPECT_EQ(static_cast<const unsigned char*>(first), a) << "later conversions reuse the address";
    EXPECT_EQ(readerMappings(41, 2), 1);
}

TEST_F(PointerMappingTest, AMissingBufferFailsUntilItExists)
{
    // Constructing the reference opens nothing. The failed conversion below must not be remembered
    // either, since the same object has to succeed once the buffer exists.
    const Pointer<short> reference(42, 0, 0, 64, 64);
    EXPECT_THROW(static_cast<void>(static_cast<const short*>(reference)), std::bad_alloc);
    ProducerBuffer buffer(42, 0, 64);
    EXPECT_NE(static_cast<const short*>(reference), nullptr);
}

// The producer's stated buffer size is checked against the segment itself, also when an earlier reference
// mapped a smaller part of it.
TEST_F(PointerMappingTest, ABufferSmallerThanStatedIsRefused)
{
    ProducerBuffer buffer(43, 0, 4096);
    const Pointer<unsigned char> small(43, 0, 0, 16, 1024);
    ASSERT_NE(static_cast<const unsigned char*>(small), nullptr);
    // States 8192 bytes for a segment of 4096. The smaller mapping already in the cache must not
    // let this through.
    const Pointer<unsigned char> larger(43, 0, 8000, 100, 8192);
    EXPECT_THROW(static_cast<void>(static_cast<const unsigned char*>(larger)), std::bad_alloc);
    const Pointer<unsigned char> whole(43, 0, 4000, 96, 4096);
    const unsigned char* tail = whole;
    ASSERT_NE(tail, nullptr);
    // The byte at 4000 + 95 = 4095 is the segment's last and lies well beyond the 1024 bytes
    // stated first; its value is 79.
    EXPECT_EQ(tail[95], 4095 % 251);
}

// References made in this process are checked before anything is read.
TEST_F(PointerMappingTest, AMalformedLocalReferenceIsRefused)
{
    ProducerBuffer buffer(44, 0, 4096);
    // 4000 + 400 = 4400 runs past 4096, and offset 1 below is not aligned for floats. The segment
    // exists and is large enough, so only the geometry can cause these failures.
    EXPECT_THROW(static_cast<void>(static_cast<const float*>(Pointer<float>(44, 0, 4000, 400, 4096))),
                 std::bad_alloc);
    EXPECT_THROW(static_cast<void>(static_cast<const float*>(Pointer<float>(44, 0, 1, 4, 4096))),
                 std::bad_alloc);
}

TEST_F(PointerMappingTest, AHeldReferenceOutlivesTheProducerAndTheCache)
{
    auto buffer = std::make_unique<ProducerBuffer>(45, 1, 4096);
    const Pointer<unsigned char> reference(45, 1, 1000, 10, 4096);
    const unsigned char* map = reference;
    ASSERT_NE(map, nullptr);
    // From here the name is gone, and after releaseAll() the cache's share is too. The reference
    // alone keeps the memory mapped.
    buffer.reset();
    KVR::SegmentMappingCache::releaseAll();
    EXPECT_EQ(map[9], 1009 % 251) << "the mapping stays while the reference lives";
    const Pointer<unsigned char> copy(reference);
    // The segment can no longer be opened by name, so the copy must share the mapping its source
    // holds.
    EXPECT_EQ(static_cast<const unsigned char*>(copy), map);
}

TEST_F(PointerMappingTest, ConcurrentFirstConversionsAgree)
{
    ProducerBuffer buffer(46, 0, 65536);
    for (int round = 0; round < 20; ++round) {
        // A new reference each round, so that its first conversion is contested again. The offset
        // grows by four to stay aligned for floats.
        const Pointer<float> reference(46, 0, 4 * round, 64, 65536);
        std::atomic<bool> go{false};
        std::vector<const float*> seen(4);
        std::vector<std::thread> threads;
        for (std::size_t index = 0; index < seen.size(); ++index) {
            // The index is captured by value because the loop changes it. Each thread writes only
            // its own slot, and the slots are read after the joins, so they need no lock.
            threads.emplace_back([&, index] {
                // Holds the threads until all have been created, so that their conversions
                // overlap.
                while (!go.load())
                    std::this_thread::yield();
                seen[index] = reference;
            });
        }
        go = true;
        for (std::thread& thread : threads)
            thread.join();
        // One distinct value means that all four threads got the same address; the next check
        // rules out four nulls.
        EXPECT_EQ(std::set<const float*>(seen.begin(), seen.end()).size(), 1u);
        EXPECT_NE(seen[0], nullptr);
    }
}

// Whenever a new segment is mapped, cached mappings of segments the producer removed are let go.
TEST_F(PointerMappingTest, MappingsOfRemovedSegmentsLeaveTheCache)
{
    auto old = std::make_unique<ProducerBuffer>(47, 0, 4096);
    // The temporary reference dies with this statement, which leaves the cache as the mapping's
    // only holder.
    static_cast<void>(static_cast<const unsigned char*>(Pointer<unsigned char>(47, 0, 0, 1, 4096)));
    EXPECT_EQ(readerMappings(47, 0), 1);
    old.reset();
    ProducerBuffer fresh(48, 0, 4096);
    static_cast<void>(static_cast<const unsigned char*>(Pointer<unsigned char>(48, 0, 0, 1, 4096)));
    // The producer's removal alone does not empty the cache. Mapping segment 48 drops 47, so one
    // entry remains.
    EXPECT_EQ(KVR::SegmentMappingCache::size(), 1u);
    EXPECT_EQ(readerMappings(47, 0), 0);
}

// The client side: the registry lives with the Context proxies and releases families per node proxy.
class SharedMemoryRegistryTest : public PointerMappingTest
{
protected:
    void SetUp() override { KVR::SharedMemoryRegistry::acquire(); }
    void TearDown() override
    {
        // Tests leave different numbers of acquires open, so this releases until no registry is
        // left.
        while (KVR::SharedMemoryRegistry::instance())
            KVR::SharedMemoryRegistry::release();
        PointerMappingTest::TearDown();
    }

    // A notification's reference, read for a node proxy.
    static Pointer<unsigned char> notified(KVR::InstanceBase* owner, std::uint64_t segmentId, int bufferIndex)
    {
        const ByteArray bytes = wireForm(segmentId, {bufferIndex, 0, 16, 4096});
        BinaryReader reader(bytes.data(), bytes.size());
        // The owner passed here ties the reference's segment to a node proxy, which remove() later
        // looks up.
        return PointerPrivate::create<unsigned char>(reader, owner);
    }

    // Node proxies are only keys here.
    KVR::InstanceBase* const node = reinterpret_cast<KVR::InstanceBase*>(std::uintptr_t{0x1000});
    // Neither address points to an object, so nothing may dereference them. They must differ, or
    // removing one proxy would release the other's family.
    KVR::InstanceBase* const otherNode = reinterpret_cast<KVR::InstanceBase*>(std::uintptr_t{0x2000});
};

TEST_F(SharedMemoryRegistryTest, RemovingANodeProxyReleasesItsFirstFamily)
{
    // A family is the set of buffers sharing a segment id: 50 has two, 51 and 52 one each.
    ProducerBuffer first0(50, 0, 4096), first1(50, 1, 4096), second(51, 0, 4096), other(52, 0, 4096);
    static_cast<void>(static_cast<const unsigned char*>(notified(node, 50, 0)));
    static_cast<void>(static_cast<const unsigned char*>(notified(node, 50, 1)));
    static_cast<void>(static_cast<const unsigned char*>(notified(node, 51, 0)));
    static_cast<void>(static_cast<const unsigned char*>(notified(otherNode, 52, 0)));
    EXPECT_EQ(KVR::SegmentMappingCache::size(), 4u);

    KVR::SharedMemoryRegistry::instance()->remove(node);
    EXPECT_EQ(readerMappings(50, 0), 0);
    EXPECT_EQ(readerMappings(50, 1), 0);
    EXPECT_EQ(readerMappings(51, 0), 1) << "a node proxy keeps its first registered family";
    EXPECT_EQ(readerMappings(52, 0), 1);
    // The node's entry is already gone; removing it again must do no harm.
    KVR::SharedMemoryRegistry::instance()->remove(node);
}

// Only the all-ones id is no reference: a set reference with id 0 is recorded like any other, and as a node
// proxy's first family it is the one its removal releases.
TEST_F(SharedMemoryRegistryTest, ASegmentIdOfZeroIsRecordedLikeAnyOther)
{
    ProducerBuffer later(56, 0, 4096);
    EXPECT_EQ(static_cast<const unsigned char*>(notified(node, 0, 0)), nullptr);
    static_cast<void>(static_cast<const unsigned char*>(notified(node, 56, 0)));
    KVR::SharedMemoryRegistry::instance()->remove(node);
    // Id 0 came first, so it is the family released and 56 stays mapped. Had zero been skipped, 56
    // would be the first family and the count would be 0.
    EXPECT_EQ(readerMappings(56, 0), 1);
}

TEST_F(SharedMemoryRegistryTest, AReferenceInUseKeepsItsMappingThroughRemoval)
{
    ProducerBuffer buffer(53, 0, 4096);
    const Pointer<unsigned char> held = notified(node, 53, 0);
    const unsigned char* map = held;
    ASSERT_NE(map, nullptr);
    KVR::SharedMemoryRegistry::instance()->remove(node);
    // The cache has let go, yet the mapping is still listed below because the held reference
    // shares it.
    EXPECT_EQ(KVR::SegmentMappingCache::size(), 0u);
    EXPECT_EQ(readerMappings(53, 0), 1);
    EXPECT_EQ(map[15], 15);
}

TEST_F(SharedMemoryRegistryTest, TheLastContextReleasesEveryCachedMapping)
{
    ProducerBuffer buffer(54, 0, 4096);
    // A second acquire on top of the one in SetUp(), so the first release leaves the registry
    // alive and the second ends it.
    KVR::SharedMemoryRegistry::acquire();
    static_cast<void>(static_cast<const unsigned char*>(notified(node, 54, 0)));
    KVR::SharedMemoryRegistry::release();
    EXPECT_NE(KVR::SharedMemoryRegistry::instance().get(), nullptr);
    EXPECT_EQ(readerMappings(54, 0), 1);
    KVR::SharedMemoryRegistry::release();
    EXPECT_EQ(KVR::SharedMemoryRegistry::instance().get(), nullptr);
    EXPECT_EQ(readerMappings(54, 0), 0);

    // Without a registry a conversion still maps, and nothing is recorded.
    const Pointer<unsigned char> later = notified(node, 54, 0);
    // The mapping cache works without a registry; TearDown() empties it afterwards.
    EXPECT_NE(static_cast<const unsigned char*>(later), nullptr);
    EXPECT_EQ(readerMappings(54, 0), 1);
}

TEST_F(SharedMemoryRegistryTest, ARegistryHeldByACallerSurvivesTheLastRelease)
{
    // This handle shares ownership. After the release instance() is null, but add() and remove()
    // still work on the object held here.
    const auto registry = KVR::SharedMemoryRegistry::instance();
    KVR::SharedMemoryRegistry::release();
    EXPECT_EQ(KVR::SharedMemoryRegistry::instance().get(), nullptr);
    registry->add(node, 55);
    registry->remove(node);
    // The acquire from SetUp() is already used up, so this release has no partner and must pass
    // without effect.
    KVR::SharedMemoryRegistry::release();
}

} // namespace
} // namespace Kestravion
