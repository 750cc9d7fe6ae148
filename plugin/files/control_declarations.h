// The controls a source declares in its leading comments, a block that the
// compiler sees as plain comments:
//
//   // controls
//   // slider 1 "Strength:" 0..1000 = 300
//   // slider 2 "Radius:" 0..255 = 20:80      (a random default in 20..80)
//   // check 1 "Tint" = on
//   // selector "Red" "Green" "Blue" = 0
//   // colours 2
//   // colour 1 = #FF8000
//   // coordinates 1
//   // point 1 = 120,80
//   // end controls
//
// The block starts at a "// controls" line among the comment lines before
// the first line of code and ends at "// end controls". Sliders, check
// boxes, colours and points are numbered from 1; the selector's default is
// the index that sel() returns, from 0.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "contracts/filter_definition.h"

namespace tessel {

struct DeclaredSlider {
    bool declared = false;
    std::string label;
    int32_t lo = 0;
    int32_t hi = 255;
    int32_t defaultValue = kNoDefault;
    int32_t span = 0;
};

struct DeclaredCheck {
    bool declared = false;
    std::string label;
    bool on = false;
};

struct ControlDeclarations {
    bool present = false;  // the source holds a block
    DeclaredSlider sliders[kSliderCount];
    DeclaredCheck checks[3];
    bool selectorDeclared = false;
    std::string selectorText;  // entries, each ended by CR LF
    int32_t selected = -1;
    int32_t colourCount = -1;  // -1: not declared
    bool colourDeclared[6] = {};
    uint32_t colours[6] = {};  // 0x00BBGGRR
    int32_t coordinateCount = -1;
    bool pointDeclared[6] = {};
    CoordinatePair points[6];
};

// A line of the block that was not understood; the rest of the block counts.
struct DeclarationProblem {
    int line;  // from 1
    std::string text;
};

ControlDeclarations readControlDeclarations(const char* source, std::vector<DeclarationProblem>& problems);

// The controls of the definition as such a block, its lines ended by eol.
std::string writeControlDeclarations(const FilterDefinition& def, const char* eol);

// The source with its block replaced by block, or with block put before
// the text when it holds none; the rest of the text stays as it is.
std::string replaceControlDeclarations(const std::string& source, const std::string& block);

// The source text of def with its controls declared: a block written from
// def replaces the text's own, or goes before a text without one unless the
// text alone gives the same controls (then the text stays as it is).
std::string sourceWithDeclarations(const FilterDefinition& def);

// A new filter's controls for the source in def.sourceText: the declared
// ones as declared, the others as resetDefinition leaves them, and enabled
// exactly the controls that are declared or that the code reads.
void setControlsFromSource(FilterDefinition& def, CoordinatePair (&coordinates)[kCoordinateCount],
                           const ControlDeclarations& declared);

// The declared values a run starts from: slider defaults (as applyDefaults
// sets them), check boxes, the selector, colours and points.
void applyDeclaredValues(const ControlDeclarations& declared, FilterState& state, SharedRandom& random);

}  // namespace tessel
