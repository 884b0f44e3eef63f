// Pieces of Wine's own registry files, for tests and benchmarks that write them.
#pragma once
#include <cstdio>
#include <string>

#include "platform/linux/registry_utf16.h"

// The head of a file whose keys are relative to `root` (written as Wine writes it, with
// doubled backslashes).
inline std::string WineHeader(const std::string& arch, const std::string& root = "\\\\Machine") {
    return "WINE REGISTRY Version 2\n;; All keys relative to " + root + "\n\n#arch=" + arch + "\n";
}

// The lines that make a key a link to `target` ("\Registry\Machine\..."), its UTF-16 text in
// hex wrapped over continuation lines as Wine wraps them.
inline std::string WineLink(const std::string& target) {
    std::string line = "#link\n\"SymbolicLinkValue\"=hex(6):";
    const std::string bytes = platform::linux_detail::Utf8ToUtf16Le(target);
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
