#include "compiler/pixel_independence.h"

#include <cstdint>

#include "compiler/vocabulary.h"
#include "contracts/routine_ids.h"
#include "contracts/variable_block.h"

namespace tessel {
namespace {

// xarray operations that neither change nor allocate the array.
bool readOnlyXarrayOp(int32_t op) { return op == 0 || op == 3 || op == 8 || op == 9; }

// Why a call of built-in f (with its argument tree) changes state that the
// next pixel could see; null when it does not.
const char* statefulCall(int f, const SyntaxNode* arguments) {
    switch (kBuiltins[f].stateEffect) {
    case PixelStateEffect::Storage: return "writes the storage area";
    case PixelStateEffect::Random: return "uses the random generator";
    case PixelStateEffect::AngleBase: return "changes the angle base";
    case PixelStateEffect::ColourCache: return "uses the colour conversion cache";
    case PixelStateEffect::ExtendedArray: {
        const SyntaxNode* op =
            arguments && arguments->isOperator() && arguments->op == kOpComma ? arguments->child[0] : arguments;
        if (op && op->kind == kNodeConstant && readOnlyXarrayOp(op->value)) return nullptr;
        return "may write the extended array";
    }
    case PixelStateEffect::None: return nullptr;
    }
    return nullptr;
}

bool isUserVariable(const SyntaxNode* n) { return n && n->kind == kNodeUserVariable; }

uint32_t userBit(const SyntaxNode* n) {
    int index = (n->value - kUserVariableOffset) / 4;
    return index >= 0 && index < kUserVariableCount ? uint32_t{1} << index : 0;
}

// One walk over a section: which user variables it writes, which it may
// read before this pixel wrote them, and what else rules it out.
class SectionWalk {
public:
    uint32_t written = 0;       // user variables written anywhere in the section
    uint32_t exposed = 0;       // user variables some path reads before writing them
    uint32_t named = 0;         // user variables the section names at all
    bool backwardJump = false;  // a goto to a label that comes before it
    const char* reason = nullptr;

    // Walks n with `assigned` the variables written on every path so far;
    // returns the set written on every path once n is done.
    uint32_t walk(const SyntaxNode* n, uint32_t assigned) {
        if (!n || n->isEmpty()) return assigned;
        if (n->kind == kNodeUserVariable) {
            read(n, assigned);
            return assigned;
        }
        if (n->kind != kNodeOperator) return assigned;  // constants, predefined variables
        const SyntaxNode* a = n->child[0];
        const SyntaxNode* b = n->child[1];
        switch (n->op) {
        case kOpSequence:
        case kOpComma: return walk(b, walk(a, assigned));
        case kOpParen:
        case kOpNegate:
        case kOpNot:
        case kOpComplement: return walk(a, assigned);
        case kOpAssign:
            if (!isUserVariable(a)) return walk(b, assigned);
            return write(a, walk(b, assigned));
        case kOpAddAssign:
        case kOpSubAssign:
        case kOpMulAssign:
        case kOpDivAssign:
        case kOpAndAssign:
        case kOpOrAssign:
        case kOpXorAssign:
        case kOpIncrement:
        case kOpDecrement: {
            // The target's old value is read; in which order with the right
            // side is the generator's choice, so both see the state before.
            uint32_t after = walk(b, assigned);
            if (!isUserVariable(a)) return after;
            read(a, assigned);
            return write(a, after);
        }
        case kOpAndAnd:
        case kOpOrOr: walk(b, walk(a, assigned)); return walk(a, assigned);  // the right side may not run
        case kOpConditional:
        case kOpIf: {
            uint32_t tested = walk(a, assigned);
            uint32_t then = walk(b, tested);
            uint32_t otherwise = n->count > 2 ? walk(n->child[2], tested) : tested;
            return then & otherwise;
        }
        case kOpWhile: {
            // A later iteration has written at least what the first had,
            // so the first iteration decides; the body may not run at all.
            uint32_t tested = walk(a, assigned);
            walk(b, tested);
            return tested;
        }
        case kOpFor: {
            uint32_t tested = walk(b, walk(a, assigned));
            walk(n->child[3], tested);
            walk(n->child[2], tested);  // the step runs after the body or a continue
            return tested;
        }
        case kOpBreak:
        case kOpContinue: return assigned;
        case kOpGoto:
            // A forward jump: the label sees at most what the jump had written.
            if (labelInRange(n->value) && labelSeen_[n->value])
                backwardJump = true;
            else if (labelInRange(n->value))
                atLabel_[n->value] &= assigned;
            return assigned;
        case kOpLabel:
            if (!labelInRange(n->value)) {
                backwardJump = true;  // never produced by the parser; refuse all the same
                return walk(a, assigned);
            }
            labelSeen_[n->value] = true;
            return walk(a, assigned & atLabel_[n->value]);
        case kOpMcx86:
            if (!reason) reason = "holds raw machine code";
            return assigned;
        case kOpAdd:
        case kOpSub:
        case kOpMul:
        case kOpDiv:
        case kOpMod:
        case kOpLess:
        case kOpGreater:
        case kOpLessEqual:
        case kOpGreaterEqual:
        case kOpEqual:
        case kOpNotEqual:
        case kOpAnd:
        case kOpOr:
        case kOpXor:
        case kOpShl:
        case kOpShr:
            // Either operand may be computed first.
            return walk(a, assigned) | walk(b, assigned);
        default:
            if (n->op >= kOpCallBase && n->op < kOpCallBase + kBuiltinCount) {
                if (const char* why = statefulCall(n->op - kOpCallBase, a); why && !reason) reason = why;
                return walk(a, assigned);  // arguments left to right
            }
            if (!reason) reason = "has a construct the analysis does not know";
            return assigned;
        }
    }

private:
    static constexpr int kLabels = 64;
    static bool labelInRange(int32_t label) { return label >= 0 && label < kLabels; }
    bool labelSeen_[kLabels] = {};
    uint32_t atLabel_[kLabels] = {  // what every goto to the label had written; all bits: none yet
        ~0u, ~0u, ~0u, ~0u, ~0u, ~0u, ~0u, ~0u, ~0u, ~0u, ~0u, ~0u, ~0u, ~0u, ~0u, ~0u, ~0u, ~0u, ~0u, ~0u, ~0u, ~0u,
        ~0u, ~0u, ~0u, ~0u, ~0u, ~0u, ~0u, ~0u, ~0u, ~0u, ~0u, ~0u, ~0u, ~0u, ~0u, ~0u, ~0u, ~0u, ~0u, ~0u, ~0u, ~0u,
        ~0u, ~0u, ~0u, ~0u, ~0u, ~0u, ~0u, ~0u, ~0u, ~0u, ~0u, ~0u, ~0u, ~0u, ~0u, ~0u, ~0u, ~0u, ~0u, ~0u};

    void read(const SyntaxNode* n, uint32_t assigned) {
        uint32_t bit = userBit(n);
        named |= bit;
        if (!(assigned & bit)) exposed |= bit;
    }
    uint32_t write(const SyntaxNode* n, uint32_t assigned) {
        uint32_t bit = userBit(n);
        named |= bit;
        written |= bit;
        return assigned | bit;
    }
};

// The reason a walked section carries state from one pixel to the next, or null.
const char* carriedState(const SectionWalk& w) {
    if (w.reason) return w.reason;
    if (w.written && w.backwardJump) return "writes variables and jumps back with goto";
    if (w.written & w.exposed) return "reads a variable before this pixel wrote it";
    return nullptr;
}

// The predefined variables that the init1 section does not refresh and so
// sees as pass1's last pixel left them.
bool namesPixelVariables(const SyntaxNode* n) {
    if (!n || n->isEmpty()) return false;
    if (n->kind == kNodePredefined) {
        int slot = n->value / 4;
        return slot <= kSlotv || slot == kSlotMsk;
    }
    if (n->kind != kNodeOperator) return false;
    for (const SyntaxNode* c : n->child)
        if (namesPixelVariables(c)) return true;
    return false;
}

}  // namespace

PixelIndependence analysePixelIndependence(const SyntaxNode (&roots)[kSectionCount]) {
    PixelIndependence result;
    SectionWalk main;
    main.walk(&roots[entryIndex(Section::Main)], 0);
    const char* mainWhy = carriedState(main);
    result.main = !mainWhy;
    result.mainReason = mainWhy ? mainWhy : "";

    SectionWalk pass1;
    pass1.walk(&roots[entryIndex(Section::Pass1)], 0);
    const char* pass1Why = carriedState(pass1);
    if (!pass1Why) {
        // What pass1's last pixel leaves must not matter to what follows.
        SectionWalk init1;
        init1.walk(&roots[entryIndex(Section::Init1)], 0);
        if (pass1.written & (init1.named | main.named))
            pass1Why = "leaves variables that a later section reads";
        else if (namesPixelVariables(&roots[entryIndex(Section::Init1)]))
            pass1Why = "leaves pixel values that init1 reads";
    }
    result.pass1 = !pass1Why;
    result.pass1Reason = pass1Why ? pass1Why : "";
    return result;
}

}  // namespace tessel
