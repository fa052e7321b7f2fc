// A library preloaded into test runs that lists every folder in another order than its filesystem gives:
// reversed, or sorted by a hash of the names salted with a seed. Each filesystem lists a folder in an order
// of its own (by creation, newest first or last, by a hash of the names salted per filesystem, an overlay's
// lower layer first), so a test that leans on one order passes on one machine and fails on the next; run
// under this library, the tests meet orders other machines give.
//
//   LD_PRELOAD=.../libKestravionDirectoryOrder.so KESTRAVION_TEST_DIRECTORY_ORDER=reversed | seed:<number>
//
// A seeded order depends on the names and the seed alone, so every process and every open of a folder sees
// the same one, however its entries were made; a reversed one is the filesystem's own order turned round. A
// folder is read whole at its first readdir and handed out from that copy until it is rewound or closed.
// readdir, readdir64, telldir and seekdir follow the new order (what the standard libraries' directory
// iterators, opendir users and interpreters call); the C library's own listings (scandir, glob, ftw) are not.
// A value of the variable that is neither form ends the process at its start with a message, so that no run
// believes it was reordered.
#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <dirent.h>
#include <dlfcn.h>
#include <unistd.h>

namespace {

// On x86_64 the two records are one layout, so one copy serves both calls.
static_assert(sizeof(dirent) == sizeof(dirent64) && offsetof(dirent, d_name) == offsetof(dirent64, d_name));

constexpr const char* variable = "KESTRAVION_TEST_DIRECTORY_ORDER";

struct Order
{
    enum class Kind
    {
        AsListed,
        Reversed,
        Seeded,
    } kind = Kind::AsListed;
    std::string seed;
};

[[noreturn]] void refuse(const char* value)
{
    std::fprintf(
            stderr,
            "directory order: %s=\"%s\" is neither \"reversed\" nor \"seed:<number>\" (unset lists folders "
            "as their filesystem does)\n",
            variable, value);
    std::fflush(stderr);
    ::_exit(2);
}

Order readOrder()
{
    const char* value = std::getenv(variable);
    if (!value || !*value)
        return {};
    const std::string_view text = value;
    if (text == "reversed")
        return {Order::Kind::Reversed, {}};
    constexpr std::string_view prefix = "seed:";
    if (!text.starts_with(prefix) || text.size() == prefix.size() || text.size() > prefix.size() + 20 ||
        !std::all_of(text.begin() + prefix.size(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
        refuse(value);
    return {Order::Kind::Seeded, std::string(text.substr(prefix.size()))};
}

const Order& order()
{
    static const Order chosen = readOrder();
    return chosen;
}

// Read at load, so that a bad value stops the process before it lists anything.
[[gnu::constructor]] void checkOrder()
{
    order();
}

// FNV-1a over the seed and the name, with a separator no name holds.
std::uint64_t seededHash(const std::string& seed, const char* name)
{
    std::uint64_t hash = 14695981039346656037ULL;
    const auto mix = [&hash](unsigned char byte) {
        hash ^= byte;
        hash *= 1099511628211ULL;
    };
    for (const char c : seed)
        mix(static_cast<unsigned char>(c));
    mix('/');
    for (const char* c = name; *c; ++c)
        mix(static_cast<unsigned char>(*c));
    return hash;
}

struct Listing
{
    std::vector<dirent64> entries;
    std::size_t next = 0;
    // The error the filesystem's own reading ended with, given once the entries have been handed out.
    int error = 0;
};

using ReadDirectory = dirent64* (*)(DIR*);
using CloseDirectory = int (*)(DIR*);
using RewindDirectory = void (*)(DIR*);

template <typename Function>
Function real(const char* name)
{
    return reinterpret_cast<Function>(::dlsym(RTLD_NEXT, name));
}

// Made at the first use and never destroyed: a program's own static destructors may list folders after this
// library's would have run (a scratch folder removed at exit).
template <typename Object>
Object& immortal()
{
    alignas(Object) static unsigned char storage[sizeof(Object)];
    static Object* const object = ::new (storage) Object();
    return *object;
}

std::mutex& listingsLock()
{
    return immortal<std::mutex>();
}

std::unordered_map<DIR*, Listing>& listings()
{
    return immortal<std::unordered_map<DIR*, Listing>>();
}

Listing readWhole(DIR* directory)
{
    static const auto readNext = real<ReadDirectory>("readdir64");
    Listing listing;
    for (;;) {
        errno = 0;
        const dirent64* entry = readNext(directory);
        if (!entry) {
            listing.error = errno;
            break;
        }
        // The name may end the record, whose length can be less than the structure's: copy it by its length.
        dirent64 copy{};
        copy.d_ino = entry->d_ino;
        copy.d_off = entry->d_off;
        copy.d_type = entry->d_type;
        std::memcpy(copy.d_name, entry->d_name, ::strnlen(entry->d_name, sizeof copy.d_name - 1));
        copy.d_reclen = static_cast<unsigned short>(sizeof copy);
        listing.entries.push_back(copy);
    }
    std::vector<dirent64>& entries = listing.entries;
    if (order().kind == Order::Kind::Reversed) {
        std::reverse(entries.begin(), entries.end());
    } else {
        const std::string& seed = order().seed;
        std::sort(entries.begin(), entries.end(), [&seed](const dirent64& a, const dirent64& b) {
            const std::uint64_t left = seededHash(seed, a.d_name), right = seededHash(seed, b.d_name);
            return left != right ? left < right : std::strcmp(a.d_name, b.d_name) < 0;
        });
    }
    return listing;
}

// The listing of the stream, read whole if this is the first look at it.
Listing& listingOf(DIR* directory)
{
    auto found = listings().find(directory);
    if (found == listings().end())
        found = listings().emplace(directory, readWhole(directory)).first;
    return found->second;
}

dirent64* nextEntry(DIR* directory)
{
    if (order().kind == Order::Kind::AsListed) {
        static const auto readNext = real<ReadDirectory>("readdir64");
        return readNext(directory);
    }
    const std::lock_guard<std::mutex> hold(listingsLock());
    Listing& listing = listingOf(directory);
    if (listing.next < listing.entries.size())
        return &listing.entries[listing.next++];
    if (listing.error != 0)
        errno = listing.error;
    return nullptr;
}

void forget(DIR* directory)
{
    const std::lock_guard<std::mutex> hold(listingsLock());
    listings().erase(directory);
}

} // namespace

extern "C" {

__attribute__((visibility("default"))) dirent* readdir(DIR* directory)
{
    return reinterpret_cast<dirent*>(nextEntry(directory));
}

__attribute__((visibility("default"))) dirent64* readdir64(DIR* directory)
{
    return nextEntry(directory);
}

__attribute__((visibility("default"))) void rewinddir(DIR* directory)
{
    static const auto rewind = real<RewindDirectory>("rewinddir");
    forget(directory);
    rewind(directory);
}

// Positions are places in the reordered listing.
__attribute__((visibility("default"))) long telldir(DIR* directory)
{
    static const auto tell = real<long (*)(DIR*)>("telldir");
    if (order().kind == Order::Kind::AsListed)
        return tell(directory);
    const std::lock_guard<std::mutex> hold(listingsLock());
    return static_cast<long>(listingOf(directory).next);
}

__attribute__((visibility("default"))) void seekdir(DIR* directory, long position)
{
    static const auto seek = real<void (*)(DIR*, long)>("seekdir");
    if (order().kind == Order::Kind::AsListed)
        return seek(directory, position);
    const std::lock_guard<std::mutex> hold(listingsLock());
    Listing& listing = listingOf(directory);
    listing.next = std::min(static_cast<std::size_t>(std::max(position, 0L)), listing.entries.size());
}

// A closed stream's address may come back for the next folder opened.
__attribute__((visibility("default"))) int closedir(DIR* directory)
{
    static const auto close = real<CloseDirectory>("closedir");
    forget(directory);
    return close(directory);
}

} // extern "C"
