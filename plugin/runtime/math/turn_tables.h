// One turn's sines and cosines, per angle unit, exactly as the x87 routines
// give them: sin, cos, r2x and r2y of a tabled angle base read them instead of
// running the unit, and c2d takes its reciprocal scale from them. Tables are
// built on first use from the slow routines themselves, shared read-only by
// every thread, and kept for the process.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

#include "contracts/run_context.h"
#include "runtime/math/extended_product.h"
#include "runtime/math/fast_polar_product.h"

namespace tessel::math {

// Bases above this take the slow path: one turn would need too large a table.
constexpr int32_t kLargestTabledAngleBase = 32768;

// The bits of an angle scale, compared without the x87 unit.
struct ScaleBits {
    uint64_t mantissa = 0;
    uint16_t signAndExponent = 0;
    bool operator==(const ScaleBits&) const = default;
};

inline ScaleBits scaleBitsOf(const long double& scale) {  // from memory: no trip through the unit
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(&scale);
    ScaleBits bits;
    std::memcpy(&bits.mantissa, bytes, 8);
    std::memcpy(&bits.signAndExponent, bytes + 8, 2);
    return bits;
}

struct TurnTable {
    int32_t angleBase = 0;
    ScaleBits angleScale;
    int32_t turn = 0;                         // 2 * angleBase entries
    uint32_t mask = 0;                        // turn - 1 when the turn is a power of two, else 0
    double unitsPerRadian = 0;                // c2d's unitsPerRadianOf(angleScale)
    std::vector<ExtendedValue> sine, cosine;  // the x87 values per angle
    std::vector<int16_t> sine512, cosine512;  // what sin and cos return
    std::vector<CosineSine> polar;            // the x87 values rounded to doubles

    // The angle brought into [0, turn), as the slow routines do.
    uint32_t indexOf(int32_t angle) const {
        if (mask != 0) return static_cast<uint32_t>(angle) & mask;
        int32_t within = angle % turn;
        return static_cast<uint32_t>(within < 0 ? within + turn : within);
    }
};

// The table for the state's base and scale from the shared tables, or null
// when the slow path must answer (a base too large, or the tables' memory is
// used up).
const TurnTable* lookUpTurnTable(const MathState& math);

// The same table, taken from the state while its base and scale are those it
// was found for: a run looks the shared tables up once, not per call.
inline const TurnTable* turnTableFor(MathState& math) {
    const TurnTable* table = math.turnTable;
    if (table != nullptr && table->angleBase == math.angleBase && table->angleScale == scaleBitsOf(math.angleScale))
        return table;
    table = lookUpTurnTable(math);
    math.turnTable = table;
    return table;
}

}  // namespace tessel::math
