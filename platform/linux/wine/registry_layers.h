// The known Wine prefixes' registries as layers under the menu's own: the programs a user
// runs under Wine are installed there. Prefixes are only ever read. Internal to the Linux
// layer.
#pragma once
#include <string>
#include <vector>

#include "platform/linux/hive/hive_index.h"

namespace platform::linux_detail {

// What a read through the prefixes found.
struct PrefixRegistryLookup {
    // From the first prefix that has what was asked for; without one, only whether any
    // prefix has the key.
    HiveLookup found;
    std::string prefix;  // the folder of that prefix; empty when none has it
};

// The key at `path` and its value named `valueName` (when that is not null) in each known
// prefix in turn, in its system.reg for HKEY_LOCAL_MACHINE (`localMachine`) or its user.reg
// for HKEY_CURRENT_USER, as a 32-bit program sees them. The first prefix that has the value
// (the key, when no value is named) wins.
PrefixRegistryLookup ReadFromWinePrefixes(bool localMachine, const std::vector<std::string>& path,
                                          const std::string* valueName);

// The same read in every known prefix, one lookup a prefix in their order, each naming its
// prefix: for a reader that must look past a value naming what is gone.
std::vector<PrefixRegistryLookup> ReadFromEachWinePrefix(bool localMachine,
                                                         const std::vector<std::string>& path,
                                                         const std::string* valueName);

// A text read from a prefix that is a drive path ("C:\Program Files\...", quoted or not)
// names a file of that prefix: it comes back as that file's host path in the module form,
// quoted as it was, so that the path says which prefix it belongs to. Any other text, or
// one whose drive the prefix lacks, comes back unchanged. `text` ends with its NUL.
std::string DrivePathOfPrefixAsHostPath(const std::string& prefix, const std::string& text);

// Lets go of what the reads kept: the list of prefixes and the indexes of their files.
void ForgetWinePrefixReads();

}  // namespace platform::linux_detail
