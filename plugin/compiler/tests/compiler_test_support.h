// Helpers for the compiler tests: compile a text and record every message,
// parse a text and print its trees, and run generated code on this processor.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "compiler/compile_driver.h"
#include "compiler/compiler_state.h"
#include "compiler/pixel_independence.h"
#include "contracts/variable_block.h"

namespace tessel::testing {

struct RecordingSink : CompilerMessageSink {
    std::vector<std::string> list;
    std::vector<std::string> boxes;
    std::vector<int> carets;  // where each box's selection begins
    std::vector<int> selectionEnds;
    std::vector<int> errorLines;
    std::vector<CompileMessage> messages;  // every warning and error as the sink had it
    int clears = 0;

    void clearList() override {
        list.clear();
        ++clears;
    }
    void addListLine(const CompileMessage& message) override {
        list.push_back(message.listLine);
        if (message.kind == MessageKind::Error) errorLines.push_back(message.place.line);
        if (message.kind != MessageKind::Progress) messages.push_back(message);
    }
    void showErrorBox(const std::string& text, int begin, int end) override {
        boxes.push_back(text);
        carets.push_back(begin);
        selectionEnds.push_back(end);
    }
    // Only the lines between "Starting Compilation..." and the closing lines.
    std::vector<std::string> warnings() const;
    std::vector<std::string> errors() const;
};

struct Compiled {
    int status = 0;
    RecordingSink sink;
    FilterState* state = nullptr;  // the shared state the text was compiled into

    const FilterDefinition& def() const { return state->definition; }
    // Code bytes from offset for count bytes (all when count < 0), as "8B 46 2C".
    std::string hex(int offset = 0, int count = -1) const;
    // The main section without its closing C3.
    std::string mainHex() const;
};

// Compiles source into a state shared by the tests (runOptions reset to the
// default first). The 32-bit code alone unless asked for this build's code too.
Compiled compile(std::string_view source, CompileTargets targets = CompileTargets::StoredOnly);
// The code runSection runs: the 32-bit code and the i386 code, or in a 64-bit build its x86-64 code.
inline Compiled compileRunnable(std::string_view source) { return compile(source, CompileTargets::StoredAndRunnable); }

// Parses source without generating code; returns ParseProgram's result and
// prints the last main statement and the section trees as S-expressions.
struct Parsed {
    int status = 0;
    int heapUsed = 0;
    RecordingSink sink;
    std::string lastMain;  // the last statement of the main section
    std::string init, pass1, init1;
    PixelIndependence independence;  // of the parsed sections
};
Parsed parse(std::string_view source);

// Runs a section of compileRunnable's code on this processor with a fresh variable block
// (values preset from vars) and a routine table of test routines: abs, add and
// loopCheck (which stops a section after loopLimit calls).
struct RunResult {
    VariableBlock vars;
    int loopChecks = 0;
};
// In a 32-bit build both codes run, and the i386 code must leave the same
// variables and make as many loop checks as the stored code; the stored
// code's result is returned.
RunResult runSection(Compiled& compiled, Section section, const VariableBlock& preset, int loopLimit = 100000);
// The recompiled code alone (the x86-64 or the i386 code of compileRunnable).
RunResult runRecompiledSection(Compiled& compiled, Section section, const VariableBlock& preset,
                               int loopLimit = 100000);
int32_t userVariable(const RunResult& r, int index);

}  // namespace tessel::testing
