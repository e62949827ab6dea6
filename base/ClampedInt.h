#pragma once
// A double that may hold anything a script or a text field wrote (beyond the int range, infinite,
// not a number) made an int safely: truncated toward zero and held within [lo, hi]; not a number
// counts as 0. Converting such a double with a plain cast is undefined.
#include <algorithm>
#include <cmath>

namespace korvan {

inline int ClampedInt(double v, int lo, int hi) {
    if (std::isnan(v)) v = 0;
    return static_cast<int>(std::clamp(v, static_cast<double>(lo), static_cast<double>(hi)));
}

}  // namespace korvan
