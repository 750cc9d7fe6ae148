// The second line of a syntax error: what the parser found, after what, and
// what it expected; the common mistakes get a message of their own.
#pragma once

#include <string>
#include <vector>

#include "compiler/compiler_state.h"

namespace tessel {

struct ExplainedSyntaxError {
    std::string detail;
    SourceSpan where;  // the construct the explanation is about
};

// From the parser's lookahead and the token before it (in cs) and the names
// of the tokens it would have accepted, as Bison names them ("NUMBER",
// "'('", "\"==\"").
ExplainedSyntaxError ExplainSyntaxError(const CompilerState& cs, const std::vector<std::string>& expectedNames);

}  // namespace tessel
