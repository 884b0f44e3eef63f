// Reading values out of Wine's own registry files (system.reg, user.reg, userdef.reg) in a
// prefix, which are only ever read, never written. Each file read keeps a small index of its
// keys while it stays the same file (Wine saves by renaming a new file over the old one).
// Internal to the Linux layer.
#pragma once
#include <string>
#include <vector>

#include "platform/linux/hive/hive_index.h"
#include "platform/linux/wine/registry_index.h"

namespace platform::linux_detail {

enum class WineView {
    AsStored,
    // As a 32-bit program sees a win64 prefix: HKLM\Software\X is looked up as
    // Software\Wow6432Node\X first, then as Software\X (64-bit installers write there).
    // HKCU and win32 prefixes are not redirected.
    Program32,
};

// The key at `path` (levels below the file's root, links followed) and its value named
// `valueName` when that is not null. Texts come in UTF-16LE with their final NUL, as the
// menu's own hives give them. A file that is missing, not a regular file, unreadable, larger
// than kMaxHiveSize or not Wine's holds nothing, not even its root.
HiveLookup ReadFromWineFile(const std::string& nativePath, const std::vector<std::string>& path,
                            const std::string* valueName, WineView view = WineView::AsStored);

// What the file's "#arch=" line says; Unknown for a file that is not Wine's.
WineArch WineFileArch(const std::string& nativePath);

// The paths a look-up of `path` tries in a file of that arch holding HKLM (`machine`) or not,
// in order.
std::vector<std::vector<std::string>> WineViewPaths(WineView view, WineArch arch, bool machine,
                                                    const std::vector<std::string>& path);

// Lets the indexes go.
void ForgetWineRegistryReads();

}  // namespace platform::linux_detail
