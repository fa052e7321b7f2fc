// The uvcvideo driver's extension-unit calls in their 64-bit layout, and how a kernel release chooses them.
#pragma once

#include <cstdint>
#include <string_view>
#include <sys/ioctl.h>

namespace Kestravion::Plugin {

// Which extension-unit calls the running kernel offers.
enum class ExtensionUnitAccess : int32_t
{
    None = 0,
    // UVCIOC_CTRL_GET and UVCIOC_CTRL_SET, on kernels from 2.6.28 to 2.6.38.
    Legacy = 1,
    // UVCIOC_CTRL_QUERY.
    Query = 2,
};

// The record of the older get and set calls. The data pointer takes 8 bytes here, so the request numbers
// differ from those of a 32-bit build.
struct UvcLegacyControl
{
    uint8_t unit;
    uint8_t selector;
    uint16_t size;
    uint8_t* data;
};
static_assert(sizeof(UvcLegacyControl) == 16);

// The record of the query call: the size sits at the next 16-bit boundary after the query code.
struct UvcControlQuery
{
    uint8_t unit;
    uint8_t selector;
    uint8_t query;
    uint16_t size;
    uint8_t* data;
};
static_assert(sizeof(UvcControlQuery) == 16);

inline constexpr unsigned long uvcLegacyGet = _IOWR('U', 3, UvcLegacyControl);
inline constexpr unsigned long uvcLegacySet = _IOW('U', 4, UvcLegacyControl);
inline constexpr unsigned long uvcControlQuery = _IOWR('u', 0x21, UvcControlQuery);

// The UVC request codes the back end sends.
inline constexpr uint8_t uvcSetCurrent = 0x01;
inline constexpr uint8_t uvcGetCurrent = 0x81;
inline constexpr uint8_t uvcGetLength = 0x85;

// 100 × major + 10 × minor + patch, each number read from its fixed position of the release text (0, 2 and
// 4) up to the first non-digit, 0 where no digit stands; "3.13.0" gives 430. Numbers too long for the code
// saturate instead of wrapping.
int kernelReleaseCode(std::string_view release);

// None for a code the back end refuses (287 or less), Legacy up to 298, Query from 299 on.
ExtensionUnitAccess extensionUnitAccessFor(int releaseCode);

} // namespace Kestravion::Plugin
