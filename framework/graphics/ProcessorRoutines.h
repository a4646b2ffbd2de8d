#pragma once
// Routines compiled twice, for the processor's baseline and for AVX2: the body is written
// once and always inlined into both, and the caller takes the AVX2 one where HasAvx2.
// Not by target_clones: the loader runs a clone's resolver before a sanitizer's runtime is
// up, and a program built with ThreadSanitizer crashes at load.

// Marks the AVX2 copy of a routine (on x86-64; elsewhere it is a second baseline copy).
#if defined(__x86_64__)
#define VORLUND_TARGET_AVX2 [[gnu::target("avx2")]]
#else
#define VORLUND_TARGET_AVX2
#endif

namespace Ravo::Omk {

// True when the processor runs AVX2 routines; asked once.
inline bool HasAvx2()
{
#if defined(__x86_64__)
    static bool const has = __builtin_cpu_supports("avx2");
    return has;
#else
    return false;
#endif
}

}
