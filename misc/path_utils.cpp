/*
 * Turns paths the platform hands back into the program's forms: quotes stripped with a backslash
 * appended, short upper-cased forms, extensions cut, and special folders fetched by number.
 * GetSpecialFolder passes its answer through PathPart when a short form is asked for, so a folder
 * that cannot be shortened comes back empty.
 */
#include "misc/path_utils.h"

#include <cctype>
#include <vector>

#include "app/program_values.h"
#include "misc/text_utils.h"
#include "platform/folders.h"
#include "platform/paths.h"

std::string AddBackslash(const std::string& path) {
    // Quote characters anywhere in the path are removed, not only at the ends; an empty path
    // becomes a lone backslash.
    std::string out = ReplaceAll(QuoteChar, "", path);
    if (out.empty() || out.back() != '\\') {
        out += '\\';
    }
    return out;
}

bool IsFullPath(const std::string& path) {
    // Either separator: the platform takes a slash as well as a backslash.
    const auto separator = [](char c) { return c == '\\' || c == '/'; };
    if (!path.empty() && separator(path[0])) {
        return true;
    }
    // Only an ASCII letter counts as a drive, so "C:x" (drive-relative) and "1:\x" are not full
    // paths.
    const bool letter = path.size() >= 3 &&
                        ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z'));
    return letter && path[1] == ':' && separator(path[2]);
}

std::string PathPart(std::int16_t options, const std::string& path) {
    std::string text = path;
    if ((options & PathShortForm) != 0) {
        std::vector<char> buffer(platform::MAX_PATH, '\0');
        const platform::DWORD n =
            platform::GetShortPathNameA(path.c_str(), buffer.data(), platform::MAX_PATH);
        // A failed or too long conversion leaves the buffer untouched: the text is empty.
        if (n == 0 || n >= platform::MAX_PATH) {
            std::fill(buffer.begin(), buffer.end(), '\0');
        }
        // Cut at the first NUL, so only the converted name is kept from the MAX_PATH-sized buffer.
        text = CutAtNul(std::string(buffer.data(), buffer.size()));
        // Where host paths are case-sensitive, an upper-cased path would name another folder.
        if (!platform::PathsAreCaseSensitive()) {
            for (char& c : text) {
                c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
            }
        }
    }
    if ((options & PathNoExtension) != 0) {
        // The last dot of the whole text, folders included: "C:\A.B\NAME" becomes "C:\A" when the
        // name itself has no dot.
        const std::size_t dot = text.find_last_of('.');
        if (dot != std::string::npos) {
            text = text.substr(0, dot);
        }
    }
    return text;
}

std::string GetSpecialFolder(std::int32_t folder, bool shortForm) {
    std::string buffer(platform::MAX_PATH, '\0');
    std::string text;
    if (folder == -1) {
        platform::GetTempPathA(platform::MAX_PATH, buffer.data());
        text = CutAtNul(buffer);
        if (!text.empty() && text.back() == '\\') {
            text.pop_back();
        }
    } else {
        if (platform::SHGetFolderPathA(nullptr, folder, nullptr, 0, buffer.data()) != 0) {
            return {};
        }
        text = CutAtNul(buffer);
    }
    if (shortForm) {
        text = PathPart(PathShortForm, text);
    }
    return text;
}

void MakeFolder(const std::string& path) {
    platform::CreateFolder(path);
}
