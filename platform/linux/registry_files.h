// Reading a whole hive, profile or desktop-entry file at once. Internal to the Linux layer.
#pragma once
#include <cstddef>
#include <string>

namespace platform::linux_detail {

enum class WholeFile {
    Missing,     // nothing of that name
    Unreadable,  // something there that cannot be read: not a file, too large, no right
    Read,
};

// A regular file at the host path opened for reading (never blocking on a pipe planted under
// the name); -1 when there is none.
int OpenRegularForReading(const std::string& nativePath);

// The whole content of the file at the host path, when it is at most maxSize bytes.
WholeFile ReadWholeFile(const std::string& nativePath, std::size_t maxSize, std::string& bytes);

}  // namespace platform::linux_detail
