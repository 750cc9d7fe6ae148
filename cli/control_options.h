// The control options that describe a filter's controls, shared by tessel
// standalone and tessel library add:
//   --slider K=LABEL,LO,HI[,DEFAULT]   slider K shown with that label and range
//   --slider K=V                       slider K's default value V
//   --check K=LABEL                    check box K shown with that label
//   --check K=0|1                      check box K's starting state
//   --colours N, --coordinates N       the custom colour buttons and coordinates
// and the clamping of values given on the command line into their sliders'
// ranges that tessel run shares.
#pragma once

#include <string>
#include <vector>

#include "cli/option_parser.h"
#include "contracts/filter_definition.h"

namespace tessel {

struct ControlOptions {
    struct Slider {
        int k = 0;
        bool described = false;  // LABEL,LO,HI given
        std::string label;
        long lo = 0, hi = 0;
        bool haveValue = false;
        long value = 0;
    };
    struct Check {
        int k = 0;
        bool described = false;
        std::string label;
        int value = -1;  // -1: not given
    };
    std::vector<Slider> sliders;
    std::vector<Check> checks;
    long colours = -1, coordinates = -1;
};

// The option rows; check boxes are numbered 1 to lastCheck, and at most
// mostCoordinates custom coordinates are offered.
std::vector<Option> controlOptionRows(ControlOptions& options, int lastCheck, int mostCoordinates);

// Puts the options into the filter: with any LABEL form given only the
// controls named are shown; a value outside its slider's range is brought
// into it with a warning from command. The values become the defaults too.
void applyControlOptions(const ControlOptions& options, FilterState& filter, const char* command);

// Slider k's value from the command line brought into the slider's range,
// with a warning from command when it lies outside.
int32_t clampedSliderValue(const FilterDefinition& def, int k, long value, const char* command);

}  // namespace tessel
