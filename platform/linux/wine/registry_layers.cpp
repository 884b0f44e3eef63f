#include "platform/linux/wine/registry_layers.h"

#include <memory>

#include "platform/linux/wine/drive_paths.h"
#include "platform/linux/wine/known_prefixes.h"
#include "platform/linux/wine/registry_read.h"
#include "platform/paths.h"

namespace platform::linux_detail {

PrefixRegistryLookup ReadFromWinePrefixes(bool localMachine, const std::vector<std::string>& path,
                                          const std::string* valueName) {
    PrefixRegistryLookup out;
    const char* file = localMachine ? "/system.reg" : "/user.reg";
    const std::shared_ptr<const WinePrefixes> prefixes = KnownWinePrefixes();
    for (const WinePrefix& prefix : *prefixes) {
        HiveLookup got =
            ReadFromWineFile(prefix.folder + file, path, valueName, WineView::Program32);
        if (valueName == nullptr ? got.keyFound : got.valueFound) {
            return {std::move(got), prefix.folder};
        }
        out.found.keyFound = out.found.keyFound || got.keyFound;
    }
    return out;
}

std::string DrivePathOfPrefixAsHostPath(const std::string& prefix, const std::string& text) {
    std::string path = text.substr(0, text.find('\0'));
    const bool quoted = path.size() >= 2 && path.front() == '"' && path.back() == '"';
    if (quoted) {
        path = path.substr(1, path.size() - 2);
    }
    if (!StartsWithDrive(path) || path.size() < 3 || (path[2] != '\\' && path[2] != '/')) {
        return text;
    }
    const std::string host = WineDrivePath(prefix, path);
    if (host.empty()) {
        return text;
    }
    const std::string quote = quoted ? "\"" : "";
    return quote + ToModulePath(host) + quote + '\0';
}

void ForgetWinePrefixReads() {
    ForgetWineRegistryReads();
    ForgetKnownWinePrefixes();
}

}  // namespace platform::linux_detail
