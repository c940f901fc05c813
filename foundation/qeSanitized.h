// Whether this build runs under the address or thread sanitizer: code that
// takes memory in blocks of its own, or leaves it for the process's end to
// give back, uses the plain heap and frees everything there, so that the
// sanitizers see each object and the leak check sees it freed.
#pragma once

namespace qeLibrary {

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
inline constexpr bool kSanitizedBuild = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
inline constexpr bool kSanitizedBuild = true;
#else
inline constexpr bool kSanitizedBuild = false;
#endif
#else
inline constexpr bool kSanitizedBuild = false;
#endif

}  // namespace qeLibrary
