// The routine calls of the x86-64 generator: the arguments into the
// platform's calling convention, and the routines made inline (ctl of a
// constant slider, cnv_r, cnv_g and cnv_b of constant weights).
#include "compiler/x64_generator.h"

namespace tessel::native {

// Arguments left to right, then into the platform's argument registers and
// stack slots; the VariableBlock is the first argument. A constant goes
// straight to its place, and so does a variable that no later argument can
// change; the others are computed into consecutive depths first.
void X64Generator::genCall(int function, const SyntaxNode* arguments, int d) {
    if (readsSliderInline(function, arguments)) return genSliderRead(arguments->value, d);
    const SyntaxNode* args[kMaxRoutineArguments + 1];
    const int count = callArguments(function, arguments, args);
    if (count < 0) return;
    int pastCall = -1;
    if (kBuiltins[function].native == X64Inline::Convolution)
        pastCall = genConvolutionInline(function - kBuiltin_cnv_r, args, d);
    Value values[kMaxRoutineArguments];
    computeArguments(args, count, d, values);
    // The live values and the computed arguments go to their frame slots
    // first: on x86-64 the argument registers are value registers too.
    saveAround(d);
    if (!callsKeepValues())
        for (int k = 0; k < count; ++k)
            if (values[k].kind == Value::Temp && values[k].v < regs_.valueCount)
                e_.movRmReg(home(values[k].v), regs_.values[values[k].v]);
    passArguments(values, count);
    callRoutine(function);
    restoreAround(d);
    storeFromRegister(d, RAX);
    if (pastCall >= 0) e_.patchNear(pastCall, e_.length());
}

// ctl of a constant slider number without the call: the slider's value read
// from the FilterState.
void X64Generator::genSliderRead(int slider, int d) {
    e_.movReg64Rm(RAX, mem(RBX, layout_.filter));
    Rm l = loc(d);
    Rm value = mem(RAX, layout_.sliderValues + 4 * slider);
    if (l.isReg) {
        e_.movRegRm(l.reg, value);
    } else {
        e_.movRegRm(RAX, value);
        e_.movRmReg(l, RAX);
    }
}

// The argument list of a call into args, as many as the routine takes: the
// count, or -1 after reporting a wrong number of arguments.
int X64Generator::callArguments(int function, const SyntaxNode* arguments, const SyntaxNode** args) {
    int count = 0;
    const SyntaxNode* rest = arguments;
    while (rest && rest->isOperator() && rest->op == kOpComma && count < kMaxRoutineArguments) {
        args[count++] = rest->child[0];
        rest = rest->child[1];
    }
    if (isPresent(rest)) args[count++] = rest;
    const BuiltinFunction& f = kBuiltins[function];
    if (count != f.arguments || (rest && rest->isOperator() && rest->op == kOpComma)) {
        ReportError(cs_,
                    std::string("Wrong number of arguments:\n") + f.name + ": " + std::to_string(count) +
                        " instead of " + std::to_string(f.arguments) + "!\n",
                    place_);
        return -1;
    }
    return count;
}

// Each argument's value: a constant, or a variable no later argument can
// change, as it is; any other computed here, left to right, from depth d.
void X64Generator::computeArguments(const SyntaxNode* const* args, int count, int d, Value* values) {
    bool laterChanges = false;
    bool deferred[kMaxRoutineArguments] = {};
    for (int k = count - 1; k >= 0; --k) {
        const SyntaxNode* a = args[k];
        deferred[k] = a->kind == kNodeConstant || (a->isVariable() && !laterChanges);
        laterChanges = laterChanges || changesVariables(a);
    }
    int depth = d;
    for (int k = 0; k < count; ++k) {
        if (deferred[k]) {
            values[k] =
                args[k]->kind == kNodeConstant ? Value{Value::Imm, args[k]->value} : Value{Value::Var, args[k]->value};
        } else {
            gen(args[k], depth);
            values[k] = {Value::Temp, depth++};
        }
    }
}

// The VariableBlock and the argument values into the platform's argument
// registers and stack slots, computed values from their frame slots.
void X64Generator::passArguments(const Value* values, int count) {
    if (abi_ == X64Abi::I386) return passStackArguments(values, count);
    static const int kSystemV[] = {RDI, RSI, RDX, RCX, R8, R9};
    static const int kMicrosoft[] = {RCX, RDX, R8, R9};
    const bool systemV = abi_ == X64Abi::SystemV;
    const int* registers = systemV ? kSystemV : kMicrosoft;
    const int inRegisters = systemV ? 6 : 4;
    for (int k = 0; k < count; ++k) {
        int parameter = k + 1;
        const Value& v = values[k];
        if (parameter < inRegisters) {
            if (v.kind == Value::Imm)
                e_.movRegImm(registers[parameter], v.v);
            else
                e_.movRegRm(registers[parameter], v.kind == Value::Temp ? home(v.v) : rmOf(v));
            continue;
        }
        // Microsoft x64 keeps 32 bytes of home space below the stack arguments.
        Rm slot = mem(RSP, systemV ? 8 * (parameter - inRegisters) : 8 * parameter);
        if (v.kind == Value::Imm) {
            e_.movRmImm(slot, v.v);
            continue;
        }
        Rm source = v.kind == Value::Temp ? home(v.v) : rmOf(v);
        if (source.isReg) {
            e_.movRmReg(slot, source.reg);
        } else {
            e_.movRegRm(RAX, source);
            e_.movRmReg(slot, RAX);
        }
    }
    e_.movReg64(registers[0], RBX);
}

// cdecl: the VariableBlock and every argument on the stack, first lowest;
// computed values from where they live (no routine call moved them).
void X64Generator::passStackArguments(const Value* values, int count) {
    for (int k = 0; k < count; ++k) {
        Rm slot = mem(RSP, 4 * (k + 1));
        const Value& v = values[k];
        if (v.kind == Value::Imm) {
            e_.movRmImm(slot, v.v);
            continue;
        }
        Rm source = rmOf(v);
        if (source.isReg) {
            e_.movRmReg(slot, source.reg);
        } else {
            e_.movRegRm(RAX, source);
            e_.movRmReg(slot, RAX);
        }
    }
    e_.movRmReg(mem(RSP, 0), RBX);
}

// cnv_r, cnv_g and cnv_b of constant weights and divisor, in a final run
// (clock 0) at a pixel whose eight neighbours are all in the band: the sum
// of the weighted bytes right here, divided as the routine divides. Any
// other case calls the routine, which the code falls into; the return value
// is the jump past that call to patch, -1 when nothing was made.
int X64Generator::genConvolutionInline(int z, const SyntaxNode* const* args, int d) {
    for (int k = 0; k < 10; ++k)
        if (args[k]->kind != kNodeConstant) return -1;
    if (args[9]->value == 0 || compact_) return -1;  // the routine reports a divisor of 0
    const Rm sum = loc(d);
    if (!sum.isReg) return -1;
    std::vector<int> toCall;
    jumpUnlessInsideBand(toCall);
    // The sum in the value's register, RCX walking the rows from the one
    // above, RDX the row step; the pixel step is 3 or 4, one copy for each.
    e_.movsxdRegRm(RDX, mem(RBX, layout_.inputRowBytes));
    std::vector<int> toDivide;
    int fourPlanes = -1;
    for (int pixelStep : {3, 4}) {
        if (pixelStep == 3) {
            e_.aluRmImm(Alu::Cmp, mem(RBX, layout_.planes), 4);
            fourPlanes = e_.jumpNear(kEQ);
        } else {
            e_.patchNear(fourPlanes, e_.length());
        }
        sumWeightedBytes(z, args, sum.reg, pixelStep);
        toDivide.push_back(e_.jumpNear(-1));
    }
    patchAll(toDivide, e_.length());
    divide(d, {Value::Imm, args[9]->value}, false);
    int past = e_.jumpNear(-1);
    patchAll(toCall, e_.length());
    return past;
}

// The jumps (into toCall) to the routine's call unless this is a final run
// at a pixel whose eight neighbours are all in the band.
void X64Generator::jumpUnlessInsideBand(std::vector<int>& toCall) {
    e_.aluRmImm(Alu::Cmp, mem(RBX, layout_.clock), 0);
    toCall.push_back(e_.jumpNear(kNE));
    // Inside: left < position and position + 1 < right, across and down.
    const int32_t limits[2][3] = {{layout_.cx, layout_.originX, layout_.inputLeft},
                                  {layout_.cy, layout_.originY, layout_.inputTop}};
    const int32_t ends[2] = {layout_.inputRight, layout_.inputBottom};
    for (int axis = 0; axis < 2; ++axis) {
        e_.movRegRm(RAX, mem(RBX, limits[axis][0]));
        e_.alu(Alu::Add, RAX, mem(RBX, limits[axis][1]));
        e_.alu(Alu::Cmp, RAX, mem(RBX, limits[axis][2]));
        toCall.push_back(e_.jumpNear(kLE));
        e_.inc(regRm(RAX));
        e_.alu(Alu::Cmp, RAX, mem(RBX, ends[axis]));
        toCall.push_back(e_.jumpNear(kGE));
    }
}

// The weighted sum of channel z over the nine pixels into register sum, for
// pixels pixelStep bytes apart, with RDX the row step.
void X64Generator::sumWeightedBytes(int z, const SyntaxNode* const* args, int sum, int pixelStep) {
    e_.movReg64Rm(RCX, mem(RBX, layout_.inPixel));
    e_.neg64(regRm(RDX));
    e_.addRm64Reg(regRm(RCX), RDX);
    e_.neg64(regRm(RDX));
    e_.movRegImm(sum, 0);
    for (int j = 0; j < 3; ++j) {
        if (j > 0) e_.addRm64Reg(regRm(RCX), RDX);
        for (int i = 0; i < 3; ++i) {
            int32_t weight = args[3 * j + i]->value;
            if (weight == 0) continue;
            // The sum wraps as 32-bit unsigned arithmetic: the low half of the product.
            e_.movzxByteRm(RAX, mem(RCX, z + (i - 1) * pixelStep));
            if (weight != 1) e_.imulImm(RAX, regRm(RAX), weight);
            e_.alu(Alu::Add, sum, regRm(RAX));
        }
    }
}

}  // namespace tessel::native
