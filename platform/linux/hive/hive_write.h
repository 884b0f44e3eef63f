// The writer of a hive file: the tree as regedit text. Internal to the Linux layer.
#pragma once
#include <string>
#include <string_view>

#include "platform/linux/hive/hive_tree.h"

namespace platform::linux_detail {

// The hive as a "Windows Registry Editor Version 5.00" file in UTF-8 with CR LF line ends;
// values of every type come out with their bytes unchanged.
std::string WriteHive(const HiveKey& root, std::string_view rootName);

}  // namespace platform::linux_detail
