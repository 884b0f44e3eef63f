// Each manager's files are read with a small size cap and taken as they come: a broken or
// hostile one gives no prefix, never a stall (a FIFO under a file's name is not opened).
#include "platform/linux/wine/prefix_sources.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/linux/desktop/associations.h"
#include "platform/linux/desktop/desktop_entry_file.h"
#include "platform/linux/desktop/spawn.h"
#include "platform/linux/file_reading.h"
#include "platform/linux/wine/yaml_scalar.h"
#include "platform/linux/xdg_dirs.h"

namespace platform::linux_detail {

namespace {

constexpr std::size_t kMaxNamesPerFolder = 4096;
constexpr std::size_t kMaxRecordSize = 256u << 10;
constexpr std::size_t kMaxDesktopLooks = 8192;
constexpr int kMaxDesktopDepth = 8;

// The names in a folder in byte order, "." and ".." left out.
std::vector<std::string> NamesIn(const std::string& folder) {
    std::vector<std::string> names;
    DIR* dir = opendir(folder.c_str());
    if (dir == nullptr) {
        return names;
    }
    while (const dirent* entry = readdir(dir)) {
        const std::string_view name = entry->d_name;
        if (name != "." && name != "..") {
            names.emplace_back(name);
        }
        if (names.size() == kMaxNamesPerFolder) {
            break;
        }
    }
    closedir(dir);
    std::sort(names.begin(), names.end());
    return names;
}

std::string ReadRecord(const std::string& path) {
    std::string bytes;
    return ReadWholeFile(path, kMaxRecordSize, bytes) == WholeFile::Read ? bytes : std::string();
}

bool EndsWith(std::string_view s, std::string_view end) {
    return s.size() >= end.size() && s.substr(s.size() - end.size()) == end;
}

// A runner or version a record names is one folder's name: never a way out of the
// manager's runners folder.
bool IsPlainName(const std::string& name) {
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos;
}

std::string WineOf(const std::string& install) {
    return ResolveProgram(install + "/bin/wine");
}

// An absolute path, or one from the home folder ("~/Games/x"); empty for anything else.
std::string HostPath(const std::string& value) {
    if (value.rfind("~/", 0) == 0) {
        return HomeDir() + value.substr(1);
    }
    return !value.empty() && value[0] == '/' ? value : std::string();
}

void AddEach(std::vector<WinePrefix>& out, const std::string& folder, const std::string& wine) {
    for (const std::string& name : NamesIn(folder)) {
        out.push_back({folder + "/" + name, wine});
    }
}

// A bottle made at a custom path leaves only placeholder.yml in the bottles folder, its
// `Path` naming the real folder. Whatever it names is still checked as any candidate is
// (the user's own real folder), so a planted one leads nowhere.
std::string BottleFolder(const std::string& entry) {
    const std::string elsewhere =
        HostPath(YamlScalar(ReadRecord(entry + "/placeholder.yml"), "", "Path"));
    return elsewhere.empty() ? entry : elsewhere;
}

// A bottle's record names its runner; "sys-..." runners are the system's wine and have no
// folder of their own.
void AddBottles(std::vector<WinePrefix>& out, const std::string& bottlesData) {
    const std::string bottles = bottlesData + "/bottles";
    for (const std::string& name : NamesIn(bottles)) {
        const std::string folder = BottleFolder(bottles + "/" + name);
        const std::string runner = YamlScalar(ReadRecord(folder + "/bottle.yml"), "", "Runner");
        out.push_back(
            {folder, IsPlainName(runner) ? WineOf(bottlesData + "/runners/" + runner) : ""});
    }
}

void AddLutrisGames(std::vector<WinePrefix>& out, const std::string& games) {
    for (const std::string& name : NamesIn(games)) {
        if (!EndsWith(name, ".yml")) {
            continue;
        }
        const std::string text = ReadRecord(games + "/" + name);
        const std::string folder = HostPath(YamlScalar(text, "game", "prefix"));
        if (folder.empty()) {
            continue;
        }
        const std::string version = YamlScalar(text, "wine", "version");
        out.push_back({folder, IsPlainName(version)
                                   ? WineOf(DataHome() + "/lutris/runners/wine/" + version)
                                   : ""});
    }
}

// PlayOnLinux runs a prefix with the wine version its playonlinux.cfg names (`VERSION=`
// and `ARCH=` lines, the first of each counting), from its own folder of wines; no version,
// or one not installed, is the system's wine.
std::string PlayOnLinuxWine(const std::string& root, const std::string& prefix) {
    const DesktopEntryFile record = ParseDesktopEntryFile(ReadRecord(prefix + "/playonlinux.cfg"));
    const std::vector<std::string> versions = record.ValuesOf("", "VERSION");
    const std::vector<std::string> arches = record.ValuesOf("", "ARCH");
    const std::string arch = arches.empty() || arches.front().empty() ? "x86" : arches.front();
    if (versions.empty() || !IsPlainName(versions.front()) || (arch != "x86" && arch != "amd64")) {
        return {};
    }
    return WineOf(root + "/wine/linux-" + arch + "/" + versions.front());
}

void AddPlayOnLinux(std::vector<WinePrefix>& out, const std::string& root) {
    const std::string prefixes = root + "/wineprefix";
    for (const std::string& name : NamesIn(prefixes)) {
        const std::string folder = prefixes + "/" + name;
        out.push_back({folder, PlayOnLinuxWine(root, folder)});
    }
}

// Wine writes `Exec=env WINEPREFIX="/home/u/.wine" wine ...`; the Exec rules unquote it.
// Every Exec line counts, in whatever group it stands.
void AddPrefixesOfEntry(std::vector<WinePrefix>& out, const std::string& text) {
    for (const DesktopEntryGroup& group : ParseDesktopEntryFile(text).groups) {
        for (const auto& [key, value] : group.keys) {
            if (key != "Exec") {
                continue;
            }
            DesktopEntry entry;
            entry.exec = value;
            for (const std::string& arg : ExpandExec(entry, {})) {
                if (arg.rfind("WINEPREFIX=", 0) == 0 && arg.size() > 11 && arg[11] == '/') {
                    out.push_back({arg.substr(11), ""});
                }
            }
        }
    }
}

// Wine's menu entries lie in nested folders. Links to folders are not entered, so a loop of
// them cannot trap the walk, and a tree of any size costs at most kMaxDesktopLooks looks.
void AddDesktopEntries(std::vector<WinePrefix>& out, const std::string& folder, int depth,
                       std::size_t& looks) {
    for (const std::string& name : NamesIn(folder)) {
        if (++looks > kMaxDesktopLooks) {
            return;
        }
        const std::string path = folder + "/" + name;
        struct stat st {};
        if (lstat(path.c_str(), &st) != 0) {
            continue;
        }
        if (S_ISDIR(st.st_mode)) {
            if (depth < kMaxDesktopDepth) {
                AddDesktopEntries(out, path, depth + 1, looks);
            }
        } else if (EndsWith(name, ".desktop")) {
            AddPrefixesOfEntry(out, ReadRecord(path));
        }
    }
}

std::string CrossOverWine() {
    for (const std::string& install : {HomeDir() + "/cxoffice", std::string("/opt/cxoffice")}) {
        if (std::string wine = WineOf(install); !wine.empty()) {
            return wine;
        }
    }
    return {};
}

}  // namespace

std::vector<WinePrefix> WinePrefixCandidates() {
    std::vector<WinePrefix> out;
    const std::string home = HomeDir();
    const std::string data = DataHome();
    if (const char* env = std::getenv("WINEPREFIX"); env != nullptr && env[0] == '/') {
        out.push_back({env, ""});
    }
    out.push_back({home + "/.wine", ""});
    AddEach(out, data + "/wineprefixes", "");
    AddBottles(out, data + "/bottles");
    AddBottles(out, home + "/.var/app/com.usebottles.bottles/data/bottles");
    AddPlayOnLinux(out, home + "/.PlayOnLinux");
    AddLutrisGames(out, ConfigHome() + "/lutris/games");
    AddLutrisGames(out, data + "/lutris/games");
    AddEach(out, home + "/.cxoffice", CrossOverWine());
    std::size_t looks = 0;
    AddDesktopEntries(out, data + "/applications/wine", 0, looks);
    return out;
}

}  // namespace platform::linux_detail
