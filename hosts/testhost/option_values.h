// The values a host program's options take: decimal numbers and
// comma-separated lists of them.
#pragma once

namespace tessel::testhost {

// A whole decimal number and nothing after it.
bool parseNumber(const char* text, long& value);

// "a,b,c" with exactly `count` numbers in [lo, hi].
bool parseList(const char* text, long* values, int count, long lo, long hi);

}  // namespace tessel::testhost
