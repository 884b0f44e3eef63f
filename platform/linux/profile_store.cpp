// The Linux side of the private-profile calls (platform/common/profile_calls.cpp): reading a
// profile file, and what counts as an ordinary file.
#include <sys/stat.h>

#include "platform/common/profile_file.h"
#include "platform/linux/file_reading.h"
#include "platform/paths.h"
#include "platform/profile.h"

namespace platform {

namespace common {

ProfileFile ReadProfileFile(const std::string& fileName, std::string& bytes) {
    switch (linux_detail::ReadWholeFile(ToNativePath(fileName), kMaxProfileSize, bytes)) {
        case linux_detail::WholeFile::Missing:
            return ProfileFile::Missing;
        case linux_detail::WholeFile::Unreadable:
            return ProfileFile::Unreadable;
        case linux_detail::WholeFile::Read:
            break;
    }
    return ProfileFile::Read;
}

}  // namespace common

bool IsOrdinaryFile(const std::string& path) {
    const std::string native = ToNativePath(path);
    const std::size_t slash = native.find_last_of('/');
    const std::string name = slash == std::string::npos ? native : native.substr(slash + 1);
    struct stat st {};
    return !name.empty() && name.front() != '.' && stat(native.c_str(), &st) == 0 &&
           S_ISREG(st.st_mode);
}

}  // namespace platform
