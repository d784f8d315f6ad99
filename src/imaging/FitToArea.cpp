#include "imaging/FitToArea.h"

#include <climits>
#include <cmath>
#include <limits>

long double RoundToReal48(long double value)
{
    if (value == 0.0L || !std::isfinite(value)) {
        return value;
    }
    // value = mantissa * 2^exponent with 0.5 <= |mantissa| < 1; the 40 bits kept are those of
    // mantissa * 2^40, which long double (64-bit significand) holds exactly, and roundl rounds ties away
    // from zero.
    int exponent = 0;
    const long double mantissa = std::frexp(value, &exponent);
    const long double rounded = std::round(std::ldexp(mantissa, 40));
    const long double result = std::ldexp(rounded, exponent - 40);
    // The 6-byte real's range: 2^-128 up to (2 - 2^-39) * 2^126.
    const long double smallest = std::ldexp(1.0L, -128);
    const long double largest = std::ldexp(2.0L - std::ldexp(1.0L, -39), 126);
    if (std::fabs(result) < smallest) {
        return std::copysign(0.0L, value);
    }
    if (std::fabs(result) > largest) {
        return std::copysign(std::numeric_limits<long double>::infinity(), value);
    }
    return result;
}

namespace {

// Trunc of an extended product, saturated to int.
int TruncToInt(long double value)
{
    const long double cut = std::trunc(value);
    if (cut >= static_cast<long double>(INT_MAX)) {
        return INT_MAX;
    }
    if (cut <= static_cast<long double>(INT_MIN)) {
        return INT_MIN;
    }
    return static_cast<int>(cut);
}

long double Factor(int area, int side)
{
    return RoundToReal48(static_cast<long double>(area) / static_cast<long double>(side));
}

} // namespace

QSize FitToArea(int W, int H, int AW, int AH)
{
    if (W <= 0 || H <= 0) {
        return QSize(0, 0);
    }
    const long double w = W;
    const long double h = H;
    long double s = W > H ? Factor(AW, W) : Factor(AH, H);
    if (TruncToInt(h * s) > AH) {
        s = Factor(AH, H);
    }
    if (TruncToInt(w * s) > AW) {
        s = Factor(AW, W);
    }
    return QSize(TruncToInt(w * s), TruncToInt(h * s));
}
