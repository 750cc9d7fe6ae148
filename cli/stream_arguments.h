// FILTER and IN as streams: "-" is standard input, and a FILTER path that is
// a pipe or device (/dev/stdin, <(...)) is read as a source text. Both are
// read with a size bound and never looked at twice.
#pragma once

#include <string>
#include <vector>

#include "cli/image_files.h"
#include "contracts/filter_definition.h"

namespace tessel {

constexpr const char* kStandardInputName = "-";

bool isStandardInput(const char* path);

// "-", or a path that exists but is neither a regular file nor a directory.
bool isFilterStream(const char* path);

// The name a message gives the argument: "<stdin>" for "-".
const char* argumentName(const char* path);

// Reads the stream as a filter source into sourceText; false (error says
// why) when it cannot be read or holds more than a source may.
bool readFilterStream(const char* path, FilterDefinition& def, std::string& error);

// loadImage, with "-" read from standard input (at most kStandardInputPictureLimit bytes).
bool loadImageArgument(const char* path, const ImageLimits& limits, Image& image, ImageMetadata& metadata,
                       std::vector<std::string>& warnings, std::string& error);
constexpr size_t kStandardInputPictureLimit = size_t{1} << 28;

}  // namespace tessel
