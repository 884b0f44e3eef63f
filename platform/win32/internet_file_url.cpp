#include "platform/win32/internet_file_url.h"

#include <algorithm>
#include <cctype>

#include "platform/win32/wide_text.h"

namespace platform::win32 {

namespace {

int HexValue(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
}

std::string PercentDecode(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size() && HexValue(text[i + 1]) >= 0 &&
            HexValue(text[i + 2]) >= 0) {
            out += static_cast<char>(HexValue(text[i + 1]) * 16 + HexValue(text[i + 2]));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

bool HasDriveLetter(const std::string& path) {
    return path.size() >= 3 && std::isalpha(static_cast<unsigned char>(path[0])) &&
           path[1] == ':' && (path[2] == '\\' || path[2] == '/');
}

bool StartsWithNoCase(const std::string& text, const std::string& prefix) {
    return text.size() >= prefix.size() &&
           std::equal(prefix.begin(), prefix.end(), text.begin(), [](char a, char b) {
               return std::tolower(static_cast<unsigned char>(a)) ==
                      std::tolower(static_cast<unsigned char>(b));
           });
}

}  // namespace

std::wstring FileUrlPath(const std::string& url) {
    if (!StartsWithNoCase(url, "file://")) {
        return {};
    }
    std::string rest = url.substr(7);
    if (StartsWithNoCase(rest, "localhost/")) {
        rest.erase(0, 9);
    }
    if (HasDriveLetter(rest)) {
        return Widen(rest);  // written as a path already, backslashes and all
    }
    rest = PercentDecode(rest);
    if (rest.empty() || rest[0] != '/' || !HasDriveLetter(rest.substr(1))) {
        return {};  // another host's files are out of reach
    }
    rest.erase(0, 1);
    std::replace(rest.begin(), rest.end(), '/', '\\');
    return Widen(rest);
}

}  // namespace platform::win32
