#pragma once

// How many times longer the same work takes in the build under test: the
// sanitizer build (instrumented, unoptimised) runs several times slower than
// the normal one. A test that lets the stand-in server hold an answer for a
// while, to look at the page meanwhile, holds it this much longer there; the
// waits without a number of their own are stretched by support/SlowBuildWaits.h.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr int kSlowBuildFactor = 3;
#elif defined(__SANITIZE_THREAD__)
inline constexpr int kSlowBuildFactor = 5;
#else
inline constexpr int kSlowBuildFactor = 1;
#endif

constexpr int slowBuildMs(int ms)
{
    return ms * kSlowBuildFactor;
}
