// Captions the installer's windows share.
#pragma once

namespace tessel {

constexpr const char* kSetupCaption = "Tessaline Installation";
constexpr const char* kSetupErrorCaption = "Tessaline Installation Error";

}  // namespace tessel
