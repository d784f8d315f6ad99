#pragma once

#include <QSize>

// The largest size with the proportions of a W x H picture that fits a AW x AH area (a small picture is
// enlarged until one side fills the area):
//   1. s := AW / W when W > H, else AH / H (a square picture goes by its height);
//   2. if Trunc(H * s) > AH then s := AH / H;
//   3. if Trunc(W * s) > AW then s := AW / W;
//   4. the size is Trunc(W * s) x Trunc(H * s).
// Each quotient is formed in extended precision (long double) and stored into s as a 6-byte real (see
// RoundToReal48); each product is formed in extended precision and cut toward zero. Because the stored
// factor can lie just below the true quotient, a side that should fill the area exactly may come out one
// pixel short: 4000 x 3000 in 1024 x 768 gives 1023 x 767.
// A picture with W <= 0 or H <= 0 has no proportions to keep (and would divide by zero): the result is
// 0 x 0. Otherwise the rule runs as written whatever the area: a side of 0 gives 0 x 0, a negative side
// gives a size that is not positive. Results that do not fit an int saturate.
QSize FitToArea(int W, int H, int AW, int AH);

// Rounds value to the precision of a 6-byte real: 40 significant bits, to nearest with ties away from zero.
// 0 stays 0 (with its sign). A magnitude that rounds below the smallest 6-byte real (2^-128) becomes 0 of
// the same sign, one that rounds above the largest (just under 2^127) becomes infinity of the same sign,
// like infinities; NaN stays NaN.
long double RoundToReal48(long double value);
