// The start-up benchmark's eye on the screen: what the X server shows of the
// next window that maps, whoever drew it (the app, or the server painting the
// window's background). Paints the root one colour and prints "ready"; then
// prints "HEYIN_SCREEN mapped <ns>" when a top-level window maps and
// "HEYIN_SCREEN content <ns>" at the first look that finds the window's area
// showing its own content (under 1 % of it the root's colour), in
// CLOCK_MONOTONIC nanoseconds, the clock the benchmark launches by.
#include "support/ScreenWatch.h"

#include <cstdio>

int main()
{
    ScreenWatch watch;
    if (!watch.connected()) {
        std::fprintf(stderr, "no X display with 32-bit pixels\n");
        return 2;
    }
    std::printf("ready\n");
    std::fflush(stdout);
    int64_t mapped = 0;
    const xcb_window_t window = watch.waitForMap(60000, &mapped);
    if (!window)
        return 1;
    std::printf("HEYIN_SCREEN mapped %lld\n", static_cast<long long>(mapped));
    std::fflush(stdout);
    const int64_t deadline = mapped + 60 * int64_t(1000000000);
    while (ScreenWatch::nowNs() < deadline) {
        const int64_t looked = ScreenWatch::nowNs();
        const double under = watch.underShare(window);
        if (under < 0)
            return 1;
        if (under < 0.01) {
            std::printf("HEYIN_SCREEN content %lld\n", static_cast<long long>(looked));
            return 0;
        }
        const timespec pause{0, 2000000};
        nanosleep(&pause, nullptr);
    }
    return 1;
}
