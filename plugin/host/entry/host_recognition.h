// Which host loaded the plug-in, from the base name of its executable.
#pragma once

namespace tessel {

// The directory is cut at the last backslash (or slash), the base name at
// its first dot; then "photoshp", "photopnt" and "psp" are compared without
// regard to case: 1, 2 or 3 for the first match, 0 for none.
int hostKindFromPath(const char* path);

// The kind of the process this module runs in.
int recogniseHost();

}  // namespace tessel
