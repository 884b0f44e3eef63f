/*
 * Reads a key or value through the Wine prefixes that KnownWinePrefixes lists, in each prefix's
 * system.reg or user.reg as a 32-bit program sees it, and turns drive-letter texts read there into
 * host paths of their prefix. ReadEachPrefix walks the shared prefix list and hands each prefix's
 * lookup to a callback that decides whether to go on. ReadFromWinePrefixes stops at the first hit,
 * while ReadFromEachWinePrefix keeps every lookup. ForgetWinePrefixReads drops both the file
 * indexes and the prefix list, so the next read finds and builds them again.
 */
#include "platform/linux/wine/registry_layers.h"

#include <memory>

#include "platform/linux/wine/drive_paths.h"
#include "platform/linux/wine/known_prefixes.h"
#include "platform/linux/wine/registry_read.h"
#include "platform/paths.h"

namespace platform::linux_detail {

namespace {

// Reads the key (and value) in each known prefix in turn, as a 32-bit program sees them,
// until `take` says it has what it wanted.
template <class Take>
void ReadEachPrefix(bool localMachine, const std::vector<std::string>& path,
                    const std::string* valueName, Take take) {
    const char* file = localMachine ? "/system.reg" : "/user.reg";
    // Holding the shared pointer keeps this list alive for the whole loop, even if
    // ForgetKnownWinePrefixes resets the cached one meanwhile.
    const std::shared_ptr<const WinePrefixes> prefixes = KnownWinePrefixes();
    for (const WinePrefix& prefix : *prefixes) {
        // A callback that returns false ends the walk, and later prefixes are not opened at all.
        if (!take(PrefixRegistryLookup{
                ReadFromWineFile(prefix.folder + file, path, valueName, WineView::Program32),
                prefix.folder})) {
            return;
        }
    }
}

}  // namespace

PrefixRegistryLookup ReadFromWinePrefixes(bool localMachine, const std::vector<std::string>& path,
                                          const std::string* valueName) {
    PrefixRegistryLookup out;
    ReadEachPrefix(localMachine, path, valueName, [&](PrefixRegistryLookup got) {
        // When a value is named, a prefix that has only the key does not win. For example, if
        // prefix A has the key without the value and prefix B has the value, B's lookup and folder
        // are returned.
        if (valueName == nullptr ? got.found.keyFound : got.found.valueFound) {
            out = std::move(got);
            return false;
        }
        // Without a winner, only keyFound is carried over; prefix stays empty and the other fields
        // of found keep their defaults.
        out.found.keyFound = out.found.keyFound || got.found.keyFound;
        return true;
    });
    return out;
}

std::vector<PrefixRegistryLookup> ReadFromEachWinePrefix(bool localMachine,
                                                         const std::vector<std::string>& path,
                                                         const std::string* valueName) {
    std::vector<PrefixRegistryLookup> all;
    ReadEachPrefix(localMachine, path, valueName, [&](PrefixRegistryLookup got) {
        all.push_back(std::move(got));
        return true;
    });
    return all;
}

std::string DrivePathOfPrefixAsHostPath(const std::string& prefix, const std::string& text) {
    // The first NUL byte and anything after it are dropped before the text is examined.
    std::string path = text.substr(0, text.find('\0'));
    const bool quoted = path.size() >= 2 && path.front() == '"' && path.back() == '"';
    if (quoted) {
        path = path.substr(1, path.size() - 2);
    }
    // A drive start followed by a backslash or slash is needed. "C:\x" goes on, while "C:" or
    // "C:x" comes back as it was.
    if (!StartsWithDrive(path) || path.size() < 3 || (path[2] != '\\' && path[2] != '/')) {
        return text;
    }
    const std::string host = WineDrivePath(prefix, path);
    if (host.empty()) {
        return text;
    }
    const std::string quote = quoted ? "\"" : "";
    // The quotes taken off are put back, and a NUL ends the result as one ended the input.
    return quote + ToModulePath(host) + quote + '\0';
}

void ForgetWinePrefixReads() {
    ForgetWineRegistryReads();
    ForgetKnownWinePrefixes();
}

}  // namespace platform::linux_detail
