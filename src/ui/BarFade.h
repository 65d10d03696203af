#pragma once

#include <cmath>

// The top bar of a page whose header scrolls away (player pages, album page,
// today's updates): transparent for the first 10 points, opaque from 100,
// the alpha in between rounded up to a whole step of 255.
namespace BarFade {

inline int alphaOver100(double offset)
{
    double ratio = offset / 100.0;
    if (ratio <= 0.1)
        ratio = 0;
    else if (ratio > 1)
        ratio = 1;
    return int(std::ceil(ratio * 255));
}

} // namespace BarFade
