/*
 * Reads a whole file at a host path into memory, telling a missing name apart from one that is
 * there but unreadable or too large.
 */
#include "platform/linux/registry_files.h"

#include <sys/stat.h>

#include <cerrno>

#include "platform/file_io.h"
#include "platform/paths.h"

namespace platform::linux_detail {

WholeFile ReadWholeFile(const std::string& nativePath, std::size_t maxSize, std::string& bytes) {
    bytes.clear();
    struct stat st {};
    // Only ENOENT means missing; a stat failing otherwise, as with no right to a folder, falls
    // through to end as Unreadable.
    if (nativePath.empty() || (stat(nativePath.c_str(), &st) != 0 && errno == ENOENT)) {
        return WholeFile::Missing;
    }
    InputFile file;
    if (!file.Open(ToModulePath(nativePath)) || file.Size() > maxSize) {
        return WholeFile::Unreadable;
    }
    bytes.resize(static_cast<std::size_t>(file.Size()));
    // Shrinks to the count actually read, so fewer bytes than Size reported leave no zero padding.
    bytes.resize(file.Read(bytes.data(), bytes.size()));
    return file.Failed() ? WholeFile::Unreadable : WholeFile::Read;
}

}  // namespace platform::linux_detail
