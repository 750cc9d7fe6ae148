#include "runtime/math/turn_tables.h"

#include <array>
#include <atomic>
#include <memory>
#include <mutex>

#include "runtime/math/fast_arctangent.h"
#include "runtime/math/trig_reference.h"

namespace tessel::math {

namespace {

// At most this many angles over all tables (about 9 MiB), in a fixed set of
// slots: a filter that keeps changing its base ends on the slow path rather
// than growing without bound.
constexpr int64_t kEntryBudget = int64_t{1} << 18;
constexpr size_t kSlots = 16;

// Readers scan the slots without a lock: a table is complete before its
// pointer is published (release), and never changes or goes away afterwards
// while the module is loaded.
struct TableCache {
    std::array<std::atomic<const TurnTable*>, kSlots> slots{};
    std::atomic<bool> full{false};
    std::mutex building;
    std::vector<std::unique_ptr<TurnTable>> owned;  // under `building`
    int64_t entries = 0;                            // under `building`

    ~TableCache() {
        for (auto& slot : slots) slot.store(nullptr);
    }
};

TableCache cache;  // made at load time, before any routine runs

const TurnTable* findTable(const TableCache& tables, const MathState& math) {
    const ScaleBits scale = scaleBitsOf(math.angleScale);
    for (const auto& slot : tables.slots) {
        const TurnTable* table = slot.load(std::memory_order_acquire);
        if (table == nullptr) return nullptr;
        if (table->angleBase == math.angleBase && table->angleScale == scale) return table;
    }
    return nullptr;
}

std::unique_ptr<TurnTable> buildTable(const MathState& math) {
    auto table = std::make_unique<TurnTable>();
    table->angleBase = math.angleBase;
    table->angleScale = scaleBitsOf(math.angleScale);
    table->turn = 2 * math.angleBase;
    if ((table->turn & (table->turn - 1)) == 0) table->mask = static_cast<uint32_t>(table->turn - 1);
    table->unitsPerRadian = unitsPerRadianOf(math.angleScale);
    size_t turn = static_cast<size_t>(table->turn);
    table->sine.resize(turn);
    table->cosine.resize(turn);
    table->sine512.resize(turn);
    table->cosine512.resize(turn);
    table->polar.resize(turn);
    for (int32_t a = 0; a < table->turn; ++a) {
        size_t k = static_cast<size_t>(a);
        const long double sine = reference::turnSine(math, a), cosine = reference::turnCosine(math, a);
        if (!decodeExtended(sine, table->sine[k]) || !decodeExtended(cosine, table->cosine[k])) return nullptr;
        table->polar[k] = {static_cast<double>(cosine), static_cast<double>(sine)};
        // Within [-512, 512]: the x87 value is at most 1 in magnitude.
        table->sine512[k] = static_cast<int16_t>(reference::sine(math, a));
        table->cosine512[k] = static_cast<int16_t>(reference::cosine(math, a));
    }
    return table;
}

}  // namespace

const TurnTable* lookUpTurnTable(const MathState& math) {
    if (math.angleBase < 1 || math.angleBase > kLargestTabledAngleBase) return nullptr;
    TableCache& tables = cache;
    if (const TurnTable* table = findTable(tables, math)) return table;
    if (tables.full.load(std::memory_order_acquire)) return nullptr;

    std::lock_guard<std::mutex> lock(tables.building);
    if (const TurnTable* table = findTable(tables, math)) return table;  // another thread built it
    size_t used = tables.owned.size();
    int64_t needed = 2 * int64_t{math.angleBase};
    if (used == kSlots || tables.entries + needed > kEntryBudget) {
        tables.full.store(true, std::memory_order_release);
        return nullptr;
    }
    std::unique_ptr<TurnTable> table = buildTable(math);
    if (!table) return nullptr;
    tables.entries += needed;
    tables.owned.push_back(std::move(table));
    const TurnTable* published = tables.owned.back().get();
    tables.slots[used].store(published, std::memory_order_release);
    return published;
}

}  // namespace tessel::math
