// The Wine prefixes that registry reads and file look-ups consult besides the menu's own
// files: found on first use and kept until the registry's reads are let go, so that
// detection looks for them once and the running menu keeps nothing of them. Internal to the
// Linux layer; paths are host paths.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "platform/linux/wine/prefixes.h"

namespace platform::linux_detail {

using WinePrefixes = std::vector<WinePrefix>;

// The accepted prefixes in discovery order (FindWinePrefixes), found now or kept from before
// (while the home, XDG folders and WINEPREFIX they were found with stay the same).
std::shared_ptr<const WinePrefixes> KnownWinePrefixes();

// Lets the list go; the next use finds it afresh.
void ForgetKnownWinePrefixes();

// The prefix of the list whose folder, or one of its other names, holds the path (below it),
// or null; `inFolder` gets the path as it is below the prefix's folder.
const WinePrefix* PrefixHolding(const WinePrefixes& prefixes, const std::string& nativePath,
                                std::string& inFolder);

}  // namespace platform::linux_detail
