#pragma once

#include <algorithm>
#include <vector>

// The median of a benchmark's measurements (the mean of the middle two for an
// even count): one slow run, from a busy machine, does not move it.
inline double median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}
