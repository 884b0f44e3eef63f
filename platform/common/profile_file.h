// The one thing the private-profile calls (platform/common/profile_calls.cpp) ask of a backend:
// a profile file's whole content. Writing goes through ReplaceFileAtomically (file_io.h).
#pragma once
#include <cstddef>
#include <string>

namespace platform::common {

enum class ProfileFile {
    Missing,     // nothing of that name: read as empty, and a write creates it
    Unreadable,  // something there that cannot be read: never overwritten
    Read,
};

// Larger files are not profiles of this program: refused rather than read into memory.
inline constexpr std::size_t kMaxProfileSize = 16u << 20;

// The file's bytes, at most kMaxProfileSize, by its path in the program's form.
ProfileFile ReadProfileFile(const std::string& fileName, std::string& bytes);

}  // namespace platform::common
