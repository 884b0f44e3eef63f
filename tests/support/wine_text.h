// Pieces of Wine's own registry files, for tests and benchmarks that write them.
#pragma once
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/common/utf16.h"

// The head of a file whose keys are relative to `root` (written as Wine writes it, with
// doubled backslashes).
inline std::string WineHeader(const std::string& arch, const std::string& root = "\\\\Machine") {
    return "WINE REGISTRY Version 2\n;; All keys relative to " + root + "\n\n#arch=" + arch + "\n";
}

// The lines that make a key a link to `target` ("\Registry\Machine\..."), its UTF-16 text in
// hex wrapped over continuation lines as Wine wraps them.
inline std::string WineLink(const std::string& target) {
    std::string line = "#link\n\"SymbolicLinkValue\"=hex(6):";
    const std::string bytes = platform::common::Utf8ToUtf16Le(target);
    char hex[4];
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        std::snprintf(hex, sizeof hex, "%02x", static_cast<unsigned char>(bytes[i]));
        line += hex;
        if (i + 1 < bytes.size()) {
            line += (i % 20 == 19) ? ",\\\n  " : ",";
        }
    }
    return line + "\n";
}

// The body of a Wine registry file, key by key, names and texts escaped as Wine writes them.
class WineBody {
  public:
    // `path` with single backslashes ("Software\Vendor\X").
    WineBody& Key(const std::string& path) {
        text_ += "\n[" + Escape(path) + "] 1797177822\n#time=1d96b2c4a0e5f3c\n";
        return *this;
    }
    // An empty name is the key's default value.
    WineBody& Text(const std::string& name, const std::string& value) {
        text_ += (name.empty() ? std::string("@") : "\"" + Escape(name) + "\"") + "=\"" +
                 Escape(value) + "\"\n";
        return *this;
    }
    std::string Str() const { return text_; }

    static std::string Escape(const std::string& s) {
        std::string out;
        for (char c : s) {
            if (c == '\\' || c == '"') {
                out += '\\';
            }
            out += c;
        }
        return out;
    }

  private:
    std::string text_;
};

// A Wine prefix at the host folder `folder` reduced to what the menu reads: system.reg
// (HKLM) and user.reg (HKCU) of a win64 prefix with these bodies, dosdevices/c: -> ../drive_c.
inline void MakeWinePrefix(const std::string& folder, const WineBody& machine,
                           const WineBody& user) {
    namespace fs = std::filesystem;
    fs::create_directories(folder + "/drive_c");
    fs::create_directories(folder + "/dosdevices");
    std::ofstream(folder + "/system.reg", std::ios::binary) << WineHeader("win64") + machine.Str();
    std::ofstream(folder + "/user.reg", std::ios::binary)
        << WineHeader("win64", "\\\\User\\\\S-1-5-21-0-0-0-1000") + user.Str();
    fs::create_symlink("../drive_c", folder + "/dosdevices/c:");
}
