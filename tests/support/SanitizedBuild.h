// Whether this test program is built with a sanitizer (AddressSanitizer, ThreadSanitizer, MemorySanitizer).
#pragma once

#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
#define KESTRAVION_TEST_SANITIZED 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define KESTRAVION_TEST_SANITIZED 1
#endif

namespace Kestravion::Test {

#ifdef KESTRAVION_TEST_SANITIZED
inline constexpr bool sanitizedBuild = true;
#else
inline constexpr bool sanitizedBuild = false;
#endif

} // namespace Kestravion::Test
