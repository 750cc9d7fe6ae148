// Which host loaded the plug-in, from the base name of its executable.
#pragma once

#include "run/host_kind.h"

namespace tessel {

// The directory is cut at the last backslash (or slash), the base name at
// its first dot; then the names of kHostExecutables are compared without
// regard to case: the kind of the first match, HostKind::None for none.
HostKind hostKindFromPath(const char* path);

// The kind of the process this module runs in.
HostKind recogniseHost();

}  // namespace tessel
