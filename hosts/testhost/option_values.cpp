/*
 * Parses option text with strtol and accepts it by where strtol stopped: at the end of the text,
 * or at a comma between two list numbers.
 */
#include "hosts/testhost/option_values.h"

#include <cstdlib>

namespace tessel::testhost {

bool parseNumber(const char* text, long& value) {
    char* end = nullptr;
    value = std::strtol(text, &end, 10);
    return *text && *end == 0;
}

bool parseList(const char* text, long* values, int count, long lo, long hi) {
    const char* p = text;
    for (int k = 0; k < count; ++k) {
        char* end = nullptr;
        values[k] = std::strtol(p, &end, 10);
        // strtol leaves end at p when it finds no digits, so "1,,3" fails here.
        if (end == p || values[k] < lo || values[k] > hi) return false;
        if (k + 1 < count && *end != ',') return false;
        p = end + (k + 1 < count ? 1 : 0);
        if (k + 1 == count && *end != 0) return false;
    }
    return true;
}

}  // namespace tessel::testhost
