#include "platform/linux/hive/hive_read.h"

#include <malloc.h>
#include <sys/stat.h>

#include <algorithm>
#include <memory>
#include <new>

#include "platform/linux/file_cache.h"
#include "platform/linux/file_reading.h"
#include "platform/linux/registry_read_note.h"

namespace platform::linux_detail {

namespace {

FileCache<HiveIndex>& Cache() {
    static FileCache<HiveIndex> cache;
    return cache;
}

HiveLookup OnlyTheRoot(const std::vector<std::string>& path) {
    HiveLookup found;
    found.keyFound = path.empty();
    return found;
}

}  // namespace

HiveLookup ReadFromHive(const std::string& nativePath, std::string_view rootName,
                        const std::vector<std::string>& path, const std::string* valueName) {
    const FileDescriptor fd(OpenRegularForReading(nativePath));
    struct stat st {};
    const bool opened = fd.Get() >= 0 && fstat(fd.Get(), &st) == 0;
    NoteRegistryFileRead(nativePath, opened ? &st : nullptr);
    if (!opened || static_cast<std::uint64_t>(st.st_size) > kMaxHiveSize) {
        return OnlyTheRoot(path);
    }
    const FileIdentity identity = IdentityOf(st);
    try {
        std::shared_ptr<const HiveIndex> index = Cache().Find(nativePath, identity);
        const HiveReadAt read = ReaderOf(fd.Get());
        if (!index) {
            const auto size = static_cast<std::uint64_t>(st.st_size);
            const HiveReadAt upToSize = ReaderOf(fd.Get(), size);
            auto built = std::make_shared<HiveIndex>();
            bool failed = false;
            built->Build(upToSize, size, rootName, failed);
            if (failed) {
                return OnlyTheRoot(path);
            }
            index = built;
            Cache().Put(nativePath, identity, index);
        }
        HiveLookup found;
        switch (LookUpInHive(*index, read, rootName, path, valueName, found)) {
            case LookUpStatus::Done:
                return found;
            case LookUpStatus::ReadError:
                return OnlyTheRoot(path);
            case LookUpStatus::Stale:
                break;
        }
        // The file changed in place without its times showing it, or two keys share a hash:
        // this once the file is parsed whole, and indexed afresh at the next read.
        Cache().Erase(nativePath);
        std::string bytes;
        if (fstat(fd.Get(), &st) != 0 || static_cast<std::uint64_t>(st.st_size) > kMaxHiveSize ||
            !ReadAt(fd.Get(), 0, static_cast<std::size_t>(st.st_size), bytes)) {
            return OnlyTheRoot(path);
        }
        HiveKey root(std::string{rootName});
        ParseHive(bytes, rootName, root);
        return LookUpInTree(root, path, valueName);
    } catch (const std::bad_alloc&) {
        Cache().Erase(nativePath);
        return OnlyTheRoot(path);
    }
}

void ForgetHiveIndexes() {
    Cache().Clear();
    // Indexing a file of megabytes took heap for its tables, which the allocator keeps for
    // later unless told otherwise: hand back what is free.
    malloc_trim(0);
}

}  // namespace platform::linux_detail
