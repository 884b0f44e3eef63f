// Where Wine prefixes may be: every folder the usual places and the prefix managers' records
// name, in discovery order, not yet checked. Internal to the Linux layer.
#pragma once
#include <vector>

#include "platform/linux/wine/prefixes.h"

namespace platform::linux_detail {

// Candidates for FindWinePrefixes, with the wine each manager records for its own; may
// repeat a folder and name folders that are no prefix.
std::vector<WinePrefix> WinePrefixCandidates();

}  // namespace platform::linux_detail
