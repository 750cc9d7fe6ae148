// A standalone filter's file from either kind of template, as the command
// line and Create Standalone.. write it: a 32-bit template gets the
// filter's stored 32-bit code; a 64-bit one gets x86-64 code compiled from
// the filter's source for the module the template's block names (any build
// makes it: the generator only emits bytes).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "contracts/filter_definition.h"
#include "files/embedded_block.h"

namespace tessel {

// The kind of block a template holds, or false with the reason in `error`
// when the file is no template.
bool templateKind(const std::vector<uint8_t>& templateFile, BlockKind& kind, std::string& error);

enum class ImageResult {
    Written,
    NotEmbeddable,  // the filter does not become this kind of standalone (error says why)
    NoTemplate,     // the file is no template (error says why)
};

// The standalone image in `out`, from a compiled filter that checkEmbeddable
// did not refuse for the template's kind. The filter itself is not changed.
ImageResult makeStandaloneImage(const std::vector<uint8_t>& templateFile, const FilterState& filter,
                                std::vector<uint8_t>& out, std::string& error);

}  // namespace tessel
