// How a hive file's bytes are reached, a part at a time, and the form its lines take: what
// the line readers, the scan and the indexes of regedit and Wine registry files share.
// Internal to the Linux layer.
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace platform::linux_detail {

// How the lines of a file are read: UTF-8, each line decoded from Windows-1252 when it is
// not valid UTF-8; UTF-16LE, each line converted on its own; or taken as they are.
enum class HiveLineForm { Decoded, Utf16, AsIs };

// The form of a hive file's lines, and where they start (behind a byte-order mark).
HiveLineForm HiveFormOf(std::string_view bytes, std::size_t& start);

// Reads up to `length` bytes of a file from `offset` on into `out` (fewer at its end);
// false on a read error.
using HiveReadAt = std::function<bool(std::uint64_t offset, std::size_t length, std::string& out)>;

}  // namespace platform::linux_detail
