// Which program opens a file: its MIME type from the shared MIME database's globs, then the
// default application by the XDG rules (mimeapps.list files in order of precedence, added
// associations, the mimeinfo.cache of installed entries), and that entry's command line.
// Every file read here may be broken or huge: bad lines are skipped, reads are capped.
#include <fnmatch.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdlib>
#include <fstream>
#include <set>

#include "platform/linux/desktop/associations.h"
#include "platform/linux/desktop/desktop_entry_file.h"
#include "platform/linux/desktop/spawn.h"
#include "platform/linux/xdg_dirs.h"

namespace platform::linux_detail {

namespace {

constexpr std::size_t kMaxLineCount = 200000;

std::string Trim(const std::string& s) {
    const std::size_t first = s.find_first_not_of(" \t\r");
    if (first == std::string::npos) {
        return {};
    }
    const std::size_t last = s.find_last_not_of(" \t\r");
    return s.substr(first, last - first + 1);
}

std::string Lower(std::string s) {
    for (char& c : s) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return s;
}

std::vector<std::string> Split(const std::string& text, char separator) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find(separator, start);
        if (end == std::string::npos) {
            end = text.size();
        }
        parts.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return parts;
}

// Folders of a colon-separated list; relative entries are invalid by the XDG rules.
std::vector<std::string> DirList(const char* name, const char* fallback) {
    const char* value = std::getenv(name);
    std::vector<std::string> dirs;
    for (std::string d : Split(value != nullptr && *value != '\0' ? value : fallback, ':')) {
        while (d.size() > 1 && d.back() == '/') {
            d.pop_back();
        }
        if (!d.empty() && d[0] == '/') {
            dirs.push_back(d);
        }
    }
    return dirs;
}

std::vector<std::string> DataDirs() {
    std::vector<std::string> dirs{DataHome()};
    for (const std::string& d : DirList("XDG_DATA_DIRS", "/usr/local/share:/usr/share")) {
        dirs.push_back(d);
    }
    return dirs;
}

bool IsFile(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool IsDir(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Lines of a small text file; nothing for a missing or unreadable one.
std::vector<std::string> ReadLines(const std::string& path) {
    std::vector<std::string> lines;
    if (!IsFile(path)) {
        return lines;
    }
    std::ifstream in(path, std::ios::binary);
    std::string line;
    while (lines.size() < kMaxLineCount && std::getline(in, line)) {
        lines.push_back(line);
    }
    return lines;
}

// A key file (desktop entry, mimeapps.list, mimeinfo.cache), at most kMaxLineCount lines.
DesktopEntryFile ReadKeyFile(const std::string& path) {
    std::string bytes;
    for (const std::string& line : ReadLines(path)) {
        bytes += line;
        bytes += '\n';
    }
    return ParseDesktopEntryFile(bytes);
}

// The first value of the key in the group, blanks around it dropped, still escaped.
std::string Lookup(const DesktopEntryFile& file, const std::string& group, const std::string& key) {
    const std::vector<std::string> values = file.ValuesOf(group, key);
    return values.empty() ? std::string() : Trim(values.front());
}

// Desktop file IDs listed in a value ("a.desktop;b.desktop;").
std::vector<std::string> IdList(const std::string& value) {
    std::vector<std::string> ids;
    for (const std::string& id : Split(value, ';')) {
        const std::string t = Trim(id);
        // An ID is a file name: a "/" or ".." would leave the applications folder.
        if (!t.empty() && t.find('/') == std::string::npos && t != "." && t != "..") {
            ids.push_back(t);
        }
    }
    return ids;
}

// The file of a desktop file ID below one applications folder: "vendor-app.desktop" may
// also be "vendor/app.desktop".
std::string FindIdIn(const std::string& dir, const std::string& id, int depth = 0) {
    const std::string direct = dir + "/" + id;
    if (IsFile(direct)) {
        return direct;
    }
    if (depth >= 8) {
        return {};
    }
    for (std::size_t dash = id.find('-'); dash != std::string::npos;
         dash = id.find('-', dash + 1)) {
        const std::string sub = dir + "/" + id.substr(0, dash);
        if (dash > 0 && IsDir(sub)) {
            std::string found = FindIdIn(sub, id.substr(dash + 1), depth + 1);
            if (!found.empty()) {
                return found;
            }
        }
    }
    return {};
}

// The installed application for an ID: the first applications folder that holds the ID
// decides, even when that entry is hidden (then the ID is not installed).
std::optional<DesktopEntry> EntryForId(const std::string& id) {
    for (const std::string& dir : DataDirs()) {
        const std::string path = FindIdIn(dir + "/applications", id);
        if (!path.empty()) {
            return ReadDesktopEntry(path);
        }
    }
    return std::nullopt;
}

// The mimeapps.list files in order of precedence, desktop-specific ones first in each folder.
std::vector<std::string> MimeappsLists() {
    std::vector<std::string> desktops;
    if (const char* current = std::getenv("XDG_CURRENT_DESKTOP"); current != nullptr) {
        for (const std::string& d : Split(current, ':')) {
            if (!d.empty() && d.find('/') == std::string::npos) {
                desktops.push_back(Lower(d));
            }
        }
    }
    std::vector<std::string> folders{ConfigHome()};
    for (const std::string& d : DirList("XDG_CONFIG_DIRS", "/etc/xdg")) {
        folders.push_back(d);
    }
    for (const std::string& d : DataDirs()) {
        folders.push_back(d + "/applications");
    }
    std::vector<std::string> lists;
    for (const std::string& folder : folders) {
        for (const std::string& desktop : desktops) {
            lists.push_back(folder + "/" + desktop + "-mimeapps.list");
        }
        lists.push_back(folder + "/mimeapps.list");
    }
    return lists;
}

struct ExecToken {
    std::string text;
    bool quoted = false;
};

// Splits an Exec value at unquoted spaces; inside double quotes a backslash escapes
// " ` $ and \. False for an unterminated quote.
bool SplitExec(const std::string& exec, std::vector<ExecToken>& tokens) {
    ExecToken current;
    bool inToken = false;
    bool inQuotes = false;
    for (std::size_t i = 0; i < exec.size(); ++i) {
        const char c = exec[i];
        if (inQuotes) {
            if (c == '"') {
                inQuotes = false;
            } else if (c == '\\' && i + 1 < exec.size() &&
                       std::string_view("\"`$\\").find(exec[i + 1]) != std::string_view::npos) {
                current.text += exec[++i];
            } else {
                current.text += c;
            }
        } else if (c == ' ' || c == '\t' || c == '\n') {
            if (inToken) {
                tokens.push_back(current);
                current = {};
                inToken = false;
            }
        } else if (c == '"') {
            inQuotes = true;
            inToken = true;
            current.quoted = true;
        } else {
            current.text += c;
            inToken = true;
        }
    }
    if (inToken) {
        tokens.push_back(current);
    }
    return !inQuotes;
}

}  // namespace

std::string MimeTypeOf(const std::string& nativePath) {
    if (IsDir(nativePath)) {
        return "inode/directory";
    }
    const std::size_t slash = nativePath.find_last_of('/');
    const std::string name = slash == std::string::npos ? nativePath : nativePath.substr(slash + 1);
    const std::string lowerName = Lower(name);
    // The best glob: highest weight, then longest pattern; earlier folders win ties.
    std::string best;
    int bestWeight = -1;
    std::size_t bestLength = 0;
    for (const std::string& dir : DataDirs()) {
        for (const std::string& line : ReadLines(dir + "/mime/globs2")) {
            if (line.empty() || line[0] == '#') {
                continue;
            }
            const std::vector<std::string> fields = Split(line, ':');
            if (fields.size() < 3 || fields[1].empty() || fields[2].empty()) {
                continue;
            }
            char* end = nullptr;
            const long weight = std::strtol(fields[0].c_str(), &end, 10);
            if (end == fields[0].c_str() || weight < 0 || weight > 100) {
                continue;
            }
            const bool caseSensitive =
                fields.size() > 3 && fields[3].find("cs") != std::string::npos;
            const std::string& pattern = fields[2];
            const bool matches = caseSensitive
                                     ? fnmatch(pattern.c_str(), name.c_str(), 0) == 0
                                     : fnmatch(Lower(pattern).c_str(), lowerName.c_str(), 0) == 0;
            if (matches &&
                (weight > bestWeight || (weight == bestWeight && pattern.size() > bestLength))) {
                best = fields[1];
                bestWeight = static_cast<int>(weight);
                bestLength = pattern.size();
            }
        }
    }
    if (best.empty()) {
        // The page opener must work where the MIME database is not installed.
        const std::size_t dot = lowerName.find_last_of('.');
        const std::string ext = dot == std::string::npos ? "" : lowerName.substr(dot);
        if (ext == ".html" || ext == ".htm") {
            best = "text/html";
        }
    }
    return best;
}

std::optional<DesktopEntry> ReadDesktopEntry(const std::string& nativePath) {
    const DesktopEntryFile file = ReadKeyFile(nativePath);
    const std::string group = "Desktop Entry";
    if (Lookup(file, group, "Type") != "Application" || Lookup(file, group, "Hidden") == "true") {
        return std::nullopt;
    }
    const std::string tryExec = UnescapeDesktopValue(Lookup(file, group, "TryExec"));
    if (!tryExec.empty() && ResolveProgram(tryExec).empty()) {
        return std::nullopt;
    }
    DesktopEntry entry;
    entry.path = nativePath;
    entry.exec = Lookup(file, group, "Exec");
    entry.name = UnescapeDesktopValue(Lookup(file, group, "Name"));
    entry.icon = UnescapeDesktopValue(Lookup(file, group, "Icon"));
    const std::vector<std::string> args = ExpandExec(entry, {});
    if (args.empty() || ResolveProgram(args[0]).empty()) {
        return std::nullopt;
    }
    return entry;
}

std::optional<DesktopEntry> DefaultApplicationFor(const std::string& mimeType) {
    if (mimeType.empty()) {
        return std::nullopt;
    }
    std::vector<DesktopEntryFile> lists;
    for (const std::string& path : MimeappsLists()) {
        lists.push_back(ReadKeyFile(path));
    }
    for (const DesktopEntryFile& list : lists) {
        for (const std::string& id : IdList(Lookup(list, "Default Applications", mimeType))) {
            if (auto entry = EntryForId(id)) {
                return entry;
            }
        }
    }
    // No usable default: the associations added by the user or the system, then any
    // installed application that declares the type, less those removed by a list.
    std::set<std::string> removed;
    for (const DesktopEntryFile& list : lists) {
        for (const std::string& id : IdList(Lookup(list, "Added Associations", mimeType))) {
            if (removed.count(id) == 0) {
                if (auto entry = EntryForId(id)) {
                    return entry;
                }
            }
        }
        for (const std::string& id : IdList(Lookup(list, "Removed Associations", mimeType))) {
            removed.insert(id);
        }
    }
    for (const std::string& dir : DataDirs()) {
        const DesktopEntryFile cache = ReadKeyFile(dir + "/applications/mimeinfo.cache");
        for (const std::string& id : IdList(Lookup(cache, "MIME Cache", mimeType))) {
            if (removed.count(id) == 0) {
                if (auto entry = EntryForId(id)) {
                    return entry;
                }
            }
        }
    }
    return std::nullopt;
}

bool IsInstalledDesktopEntry(const std::string& nativePath) {
    if (nativePath.size() < 8 || nativePath.compare(nativePath.size() - 8, 8, ".desktop") != 0) {
        return false;
    }
    char real[PATH_MAX];
    if (realpath(nativePath.c_str(), real) == nullptr) {
        return false;
    }
    const std::string file = real;
    for (const std::string& dir : DataDirs()) {
        char apps[PATH_MAX];
        if (realpath((dir + "/applications").c_str(), apps) == nullptr) {
            continue;
        }
        const std::string prefix = std::string(apps) + "/";
        if (file.compare(0, prefix.size(), prefix) == 0) {
            return true;
        }
    }
    return false;
}

std::vector<std::string> ExpandExec(const DesktopEntry& entry, const std::string& target) {
    std::vector<ExecToken> tokens;
    if (entry.exec.empty() || !SplitExec(UnescapeDesktopValue(entry.exec), tokens)) {
        return {};
    }
    std::vector<std::string> args;
    bool targetPlaced = false;
    for (const ExecToken& token : tokens) {
        // Field codes stand alone outside quotes; a quoted argument is taken as it is.
        if (token.quoted || token.text.find('%') == std::string::npos) {
            args.push_back(token.text);
            continue;
        }
        const std::string& t = token.text;
        if (t == "%F" || t == "%U" || t == "%f" || t == "%u") {
            if (!target.empty() && !targetPlaced) {
                args.push_back(target);
            }
            targetPlaced = true;
            continue;
        }
        if (t == "%i") {
            if (!entry.icon.empty()) {
                args.push_back("--icon");
                args.push_back(entry.icon);
            }
            continue;
        }
        std::string out;
        for (std::size_t i = 0; i < t.size(); ++i) {
            if (t[i] != '%' || i + 1 == t.size()) {
                out += t[i];
                continue;
            }
            switch (t[++i]) {
                case '%':
                    out += '%';
                    break;
                case 'c':
                    out += entry.name;
                    break;
                case 'k':
                    out += entry.path;
                    break;
                case 'f':
                case 'u':
                    // Inside a longer argument, as some entries write "--url=%u".
                    if (!targetPlaced) {
                        out += target;
                    }
                    targetPlaced = true;
                    break;
                default:
                    break;  // deprecated and unknown codes expand to nothing
            }
        }
        if (!out.empty()) {
            args.push_back(out);
        }
    }
    // An entry that names no field code still gets the file, as other launchers do.
    if (!target.empty() && !targetPlaced) {
        args.push_back(target);
    }
    return args;
}

}  // namespace platform::linux_detail
