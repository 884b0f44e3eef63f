/*
 * Looks up keys and values in Wine registry files through a per-path cache of WineRegistryIndex
 * objects, so a file that keeps its identity is indexed only once. ReadFromWineFile opens the file
 * and gets or builds its index in IndexOf. It then tries, in order, each path that WineViewPaths
 * gives for the requested view, and a value hit wins over a key-only hit. Running out of memory
 * drops that file's cached index and reports nothing found.
 */
#include "platform/linux/wine/registry_read.h"

#include <sys/stat.h>

#include <algorithm>
#include <memory>
#include <new>

#include "platform/common/names_without_case.h"
#include "platform/linux/file_cache.h"
#include "platform/linux/file_reading.h"
#include "platform/linux/hive/hive_read.h"
#include "platform/linux/registry_read_note.h"

namespace platform::linux_detail {

using common::NamesEqual;

namespace {

// An index that is not Wine's holds nothing.
FileCache<WineRegistryIndex>& Cache() {
    // The cache is a function-local static, built on first use and shared by every read.
    static FileCache<WineRegistryIndex> cache;
    return cache;
}

// The file's index as it is now, built when the file is new or changed; null when it cannot
// be read.
std::shared_ptr<const WineRegistryIndex> IndexOf(const std::string& nativePath,
                                                 const FileDescriptor& fd) {
    struct stat st {};
    // A failed open leaves a negative descriptor; the read is still noted, with no stat.
    const bool opened = fd.Get() >= 0 && fstat(fd.Get(), &st) == 0;
    NoteRegistryFileRead(nativePath, opened ? &st : nullptr);
    if (!opened || static_cast<std::uint64_t>(st.st_size) > kMaxHiveSize) {
        return nullptr;
    }
    const FileIdentity identity = IdentityOf(st);
    // A cached index is reused only while the file at this path still has the identity it was
    // built for; otherwise it is built again.
    if (auto cached = Cache().Find(nativePath, identity)) {
        return cached;
    }
    auto built = std::make_shared<WineRegistryIndex>();
    const auto size = static_cast<std::uint64_t>(st.st_size);
    // A Build that fails without a read failure (a file without Wine's header) is still cached.
    // Its empty index then answers every look-up with nothing and is not rebuilt. Only read
    // failures give null and leave the cache as it was.
    if (!built->Build(ReaderOf(fd.Get(), size), size) && built->ReadFailed()) {
        return nullptr;
    }
    Cache().Put(nativePath, identity, built);
    return built;
}

bool IsSoftware(const std::vector<std::string>& path) {
    // The path must start at Software and must not already name Wow6432Node as its second level.
    return !path.empty() && NamesEqual(path[0], "Software") &&
           (path.size() < 2 || !NamesEqual(path[1], "Wow6432Node"));
}

}  // namespace

std::vector<std::vector<std::string>> WineViewPaths(WineView view, WineArch arch, bool machine,
                                                    const std::vector<std::string>& path) {
    std::vector<std::vector<std::string>> paths;
    // For example, Program32 on a Win64 HKLM file turns {Software, X} into {Software, Wow6432Node,
    // X} and then {Software, X}. Every other case tries only the path itself.
    if (view == WineView::Program32 && arch == WineArch::Win64 && machine && IsSoftware(path)) {
        std::vector<std::string> wow = path;
        wow.insert(wow.begin() + 1, "Wow6432Node");
        paths.push_back(std::move(wow));
    }
    paths.push_back(path);
    return paths;
}

HiveLookup ReadFromWineFile(const std::string& nativePath, const std::vector<std::string>& path,
                            const std::string* valueName, WineView view) {
    const FileDescriptor fd(OpenRegularForReading(nativePath));
    const HiveReadAt read = ReaderOf(fd.Get());
    try {
        const std::shared_ptr<const WineRegistryIndex> index = IndexOf(nativePath, fd);
        if (!index) {
            return {};
        }
        // The first path that has the value wins; without one, the first that has the key.
        HiveLookup first;
        for (const auto& p : WineViewPaths(view, index->Arch(), index->Machine(), path)) {
            HiveLookup found = index->LookUp(read, p, valueName);
            // With no value named, the first path that has the key wins at once.
            if (found.valueFound || (valueName == nullptr && found.keyFound)) {
                return found;
            }
            // Only the first key-only hit is kept. If Wow6432Node\X exists without the value and
            // Software\X is missing, that Wow6432Node key is returned.
            if (found.keyFound && !first.keyFound) {
                first = std::move(found);
            }
        }
        return first;
    } catch (const std::bad_alloc&) {
        // Dropping the cached index makes the next read of this file build it again.
        Cache().Erase(nativePath);
        return {};
    }
}

WineArch WineFileArch(const std::string& nativePath) {
    const FileDescriptor fd(OpenRegularForReading(nativePath));
    try {
        const std::shared_ptr<const WineRegistryIndex> index = IndexOf(nativePath, fd);
        return index ? index->Arch() : WineArch::Unknown;
    } catch (const std::bad_alloc&) {
        return WineArch::Unknown;
    }
}

void ForgetWineRegistryReads() {
    Cache().Clear();
}

}  // namespace platform::linux_detail
