// Reading keys and values of a hive file without building its tree: each file read keeps
// an index of its keys' places while it stays the same file (device, inode, size and
// times), and the sections of the key asked for are read from the file. Internal to the
// Linux layer.
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "platform/linux/hive/hive_index.h"

namespace platform::linux_detail {

// A hive larger than this is not read (and so never written over).
inline constexpr std::size_t kMaxHiveSize = 64u << 20;

// The key at `path` below the root named `rootName`, and its value named `valueName` when
// that is not null, as the tree ParseHive makes of the file at `nativePath` has them. A
// file that is missing, unreadable, too large, foreign or refused holds only its root.
HiveLookup ReadFromHive(const std::string& nativePath, std::string_view rootName,
                        const std::vector<std::string>& path, const std::string* valueName);

// Lets the indexes go.
void ForgetHiveIndexes();

}  // namespace platform::linux_detail
