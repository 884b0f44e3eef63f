// A Wine prefix's registry files for benchmarks: the catalogue's look-ups, and a system.reg of
// [keys] keys in Wine's own form (time stamps, class and link lines, hex data over
// continuation lines, 55 link keys) holding the catalogue's HKLM keys under Wow6432Node as a
// 32-bit installer leaves them (App Paths through the link of the 32-bit view to the 64-bit
// one); beside it the menu's own hives with the same keys.
#pragma once
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "catalogue/catalogue.h"
#include "platform/linux/wine/registry_read.h"
#include "tests/support/wine_text.h"

inline std::string Escaped(const std::string& s) {
    std::string out;
    for (const char c : s) {
        if (c == '\\' || c == '"') {
            out += '\\';
        }
        out += c;
    }
    return out;
}

struct WineQuery {
    bool machine;
    std::string key;  // with single backslashes
    std::vector<std::string> levels;
    std::string name;
};

inline std::vector<WineQuery> CatalogueQueries() {
    std::vector<WineQuery> queries;
    const auto add = [&queries](const ProgramLookup& l) {
        if (l.key == nullptr) {
            return;
        }
        WineQuery q{std::string(l.root) == "HKLM", l.key, {}, l.valueName};
        std::string level;
        for (const char c : q.key + "\\") {
            if (c == '\\') {
                q.levels.push_back(level);
                level.clear();
            } else {
                level += c;
            }
        }
        queries.push_back(std::move(q));
    };
    for (const CatalogueRow& row : ProgramCatalogue) {
        add(row.first);
        add(row.fallback);
    }
    return queries;
}

// Wine's key line and the lines it writes below it.
inline std::string WineKey(const std::string& path, const std::string& body) {
    return "\n[" + Escaped(path) + "] 1797177822\n#time=1d9c4e5f6a7b8c9\n" + body;
}

inline std::string Filler(int i) {
    char guid[64];
    std::snprintf(guid, sizeof guid, "{%08X-%04X-4A2B-9C3D-%012X}", 0x1000 + i * 7919, i & 0xFFFF,
                  i * 104729);
    const std::string dll = "C:\\windows\\system32\\module" + std::to_string(i % 700) + ".dll";
    switch (i % 4) {
        case 0:
            return WineKey("Software\\Classes\\CLSID\\" + std::string(guid) + "\\InprocServer32",
                           "@=\"" + Escaped(dll) + "\"\n\"ThreadingModel\"=\"Both\"\n");
        case 1:
            return WineKey("Software\\Classes\\Interface\\" + std::string(guid),
                           "#class=\"Interface\"\n@=\"IUnknown" + std::to_string(i) +
                               "\"\n\"NumMethods\"=dword:00000003\n");
        case 2:
            return WineKey(
                "Software\\Microsoft\\Windows NT\\CurrentVersion\\Fonts\\" + std::to_string(i),
                "\"Path\"=str(2):\"%SystemRoot%\\\\Fonts\\\\f" + std::to_string(i) +
                    ".ttf\"\n\"Data\"=hex:01,00,00,00,\\\n  02,00,00,00,03,00,00,"
                    "00\n");
        default:
            return WineKey("System\\ControlSet001\\Services\\svc" + std::to_string(i),
                           "\"DisplayName\"=\"Service \\x00e9" + std::to_string(i) +
                               "\"\n\"ImagePath\"=str(2):\"" + Escaped(dll) +
                               "\"\n\"Start\"=dword:00000003\n");
    }
}

struct WinePrefixText {
    std::string system, user;  // Wine's
    std::string hklm, hkcu;    // the menu's own
    int keys = 0;
};

inline WinePrefixText MakeWinePrefixText(const std::vector<WineQuery>& queries, int keys) {
    WinePrefixText t;
    std::string& system = t.system;
    system = WineHeader("win64");
    std::string& user = t.user;
    user = WineHeader("win64", "\\\\User\\\\S-1-5-21-0-0-0-1000");
    std::string& hklm = t.hklm;
    std::string& hkcu = t.hkcu;
    hklm = hkcu = "Windows Registry Editor Version 5.00\r\n";
    // Each key once, with the values its rows name.
    std::map<std::pair<bool, std::string>, std::string> values;
    for (const WineQuery& q : queries) {
        std::string& body = values[{q.machine, q.key}];
        const std::string line =
            (q.name.empty() ? std::string("@") : "\"" + Escaped(q.name) + "\"") +
            "=\"C:\\\\Program Files\\\\P\"";
        if (body.find(line) == std::string::npos) {
            body += line + "\n";
        }
    }
    int made = 0;
    for (const auto& [where, body] : values) {
        const auto& [machine, key] = where;
        std::string wineKey = key;
        // The 32-bit view's App Paths is a link to the 64-bit one, as in a new prefix.
        if (machine && key.find("\\App Paths\\") == std::string::npos) {
            wineKey.insert(wineKey.find('\\') + 1, "Wow6432Node\\");
        }
        (machine ? system : user) += WineKey(wineKey, body);
        std::string crlf;
        for (const char c : body) {
            crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
        }
        (machine ? hklm : hkcu) += std::string("\r\n[") +
                                   (machine ? "HKEY_LOCAL_MACHINE\\" : "HKEY_CURRENT_USER\\") +
                                   key + "]\r\n" + crlf;
        ++made;
    }
    system +=
        WineKey("Software\\Wow6432Node\\Microsoft\\Windows\\CurrentVersion\\App Paths", "") +
        WineLink("\\Registry\\Machine\\Software\\Microsoft\\Windows\\CurrentVersion\\App Paths");
    for (int i = 0; made < keys; ++i, ++made) {
        if (i % 166 == 0 && i / 166 < 54) {
            system +=
                WineKey("Software\\Wow6432Node\\Links\\L" + std::to_string(i), "") +
                WineLink("\\Registry\\Machine\\Software\\Classes\\Links\\L" + std::to_string(i));
            hklm += "\r\n[HKEY_LOCAL_MACHINE\\Software\\Wow6432Node\\Links\\L" + std::to_string(i) +
                    "]\r\n\"Flag\"=dword:00000001\r\n";
            continue;
        }
        const std::string key = Filler(i);
        system += key;
        // The same key in the menu's own form.
        const std::size_t open = key.find('['), close = key.find("] ");
        std::string path = key.substr(open + 1, close - open - 1);
        for (std::size_t p = 0; (p = path.find("\\\\", p)) != std::string::npos; ++p) {
            path.erase(p, 1);
        }
        hklm += "\r\n[HKEY_LOCAL_MACHINE\\" + path + "]\r\n\"Flag\"=dword:00000001\r\n";
    }
    t.keys = made;
    return t;
}

// The look-ups as a 32-bit program makes them in the prefix; how many found their value.
inline int LookUpInWinePrefix(const std::filesystem::path& prefix,
                              const std::vector<WineQuery>& queries) {
    using namespace platform::linux_detail;
    int found = 0;
    for (const WineQuery& q : queries) {
        const HiveLookup l =
            ReadFromWineFile((prefix / (q.machine ? "system.reg" : "user.reg")).string(), q.levels,
                             &q.name, WineView::Program32);
        found += l.valueFound ? 1 : 0;
    }
    return found;
}
