// r2x's and r2y's truncated products m cos and m sin from doubles, where the
// doubles decide the truncation.
#pragma once

#include <cstdint>

namespace tessel::math {

// A table angle's cosine and sine rounded to doubles.
struct CosineSine {
    double cosine = 0;
    double sine = 0;
};

// True with x and y set to the truncated products of m with the extended
// cosine and sine the doubles were rounded from, as the x87 unit gives them,
// when both products lie far enough from an integer; false otherwise, for
// the integer products to answer.
bool approximatePolarProducts(int32_t m, const CosineSine& angle, int32_t& x, int32_t& y);

}  // namespace tessel::math
