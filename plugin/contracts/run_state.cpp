#include "contracts/run_state.h"

#include <chrono>
#include <cmath>
#include <ctime>

namespace tessel {

int32_t halfDiagonal(int32_t X, int32_t Y) {
    // X and Y are 16-bit image sizes, so the sum fits 64 bits easily; the
    // root is truncated like the language's sqr.
    int64_t sum = int64_t{X} * X + int64_t{Y} * Y;
    if (sum < 1) return 0;
    return static_cast<int32_t>(std::sqrt(static_cast<double>(sum))) / 2;
}

int32_t millisecondsSinceMidnight() {
    using namespace std::chrono;
    auto now = system_clock::now();
    std::time_t seconds = system_clock::to_time_t(now);
    auto sinceEpoch = duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count();
    int32_t ms = static_cast<int32_t>(sinceEpoch % 1000);
    const std::tm* local = std::localtime(&seconds);  // the host's one thread: the static result is fine
    if (!local) return 0;
    return local->tm_hour * 3600000 + local->tm_min * 60000 + local->tm_sec * 1000 + ms;
}

}  // namespace tessel
