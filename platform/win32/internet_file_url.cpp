/*
 * Turns a file URL into a wide Windows path by stripping the scheme and a "localhost" host, both
 * matched case-insensitively. A drive-form rest is kept as written; otherwise it is
 * percent-decoded, and only "/X:/..." is accepted, as "X:\...".
 */
#include "platform/win32/internet_file_url.h"

#include <algorithm>
#include <cctype>

#include "platform/common/percent_decode.h"
#include "platform/win32/wide_text.h"

namespace platform::win32 {

namespace {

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
        // Nine characters removes only "localhost", so the slash stays: "localhost/C:/x" becomes
        // "/C:/x" for the decoded check.
        rest.erase(0, 9);
    }
    if (HasDriveLetter(rest)) {
        return Widen(rest);  // written as a path already, backslashes and all
    }
    rest = common::PercentDecode(rest);
    if (rest.empty() || rest[0] != '/' || !HasDriveLetter(rest.substr(1))) {
        return {};  // another host's files are out of reach
    }
    rest.erase(0, 1);
    std::replace(rest.begin(), rest.end(), '/', '\\');
    return Widen(rest);
}

}  // namespace platform::win32
