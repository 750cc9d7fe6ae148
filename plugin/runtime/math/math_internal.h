// Constants shared by the routine files of this folder.
#pragma once

#include <cstdint>

#include "contracts/run_context.h"

namespace tessel::math {

// kPi and kDefaultAngleBase come with the run context.
using tessel::kDefaultAngleBase;
using tessel::kPi;

}  // namespace tessel::math
