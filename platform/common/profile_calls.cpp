// The private-profile calls over profile_parse, the same on every host: each call reads the
// file afresh (through the backend's ReadProfileFile); a change replaces it whole and
// atomically.
#include <cstring>

#include "platform/common/profile_file.h"
#include "platform/common/profile_parse.h"
#include "platform/file_io.h"
#include "platform/profile.h"

namespace platform {

namespace {

using common::ProfileDocument;
using common::ProfileFile;

// Only a file that was read fills doc; when it is missing or unreadable doc stays as the caller
// made it, empty, so lookups find nothing.
ProfileFile LoadProfile(const char* fileName, ProfileDocument& doc) {
    std::string bytes;
    const ProfileFile got = common::ReadProfileFile(fileName, bytes);
    if (got == ProfileFile::Read) {
        doc = common::ParseProfile(bytes);
    }
    return got;
}

// Cuts at a character boundary, so that no half character reaches the program.
std::size_t FittingLength(std::string_view text, std::size_t room) {
    if (text.size() <= room) {
        return text.size();
    }
    std::size_t n = room;
    // Steps back over UTF-8 continuation bytes to cut before a lead byte: "aé!" (61 C3 A9 21) with
    // room 2 has text[2] = A9, so n becomes 1 and only "a" is copied.
    while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) {
        --n;
    }
    return n;
}

DWORD CopyText(std::string_view text, char* buffer, DWORD size) {
    // One byte is kept for the NUL, which the returned count leaves out; size is at least 1 here,
    // as the only caller returns early on 0.
    const std::size_t n = FittingLength(text, size - 1);
    std::memcpy(buffer, text.data(), n);
    buffer[n] = '\0';
    return static_cast<DWORD>(n);
}

// Names each ended by a NUL and the list by another; a list that does not fit is cut and
// reports size - 2, as Win32 does.
DWORD CopyList(const std::vector<std::string>& names, char* buffer, DWORD size) {
    std::string list;
    for (const std::string& name : names) {
        list += name;
        list += '\0';
    }
    // Names {"a","bc"} make "a\0bc\0", 5 bytes; with the final NUL it needs a size of 6 and
    // returns 5.
    if (list.size() + 1 <= size) {
        std::memcpy(buffer, list.data(), list.size());
        buffer[list.size()] = '\0';
        return static_cast<DWORD>(list.size());
    }
    if (size < 2) {
        buffer[0] = '\0';
        return 0;
    }
    // The cut list still ends in two NULs, even when that cuts a name part way.
    std::memcpy(buffer, list.data(), size - 2);
    buffer[size - 2] = '\0';
    buffer[size - 1] = '\0';
    return size - 2;
}

}  // namespace

DWORD GetPrivateProfileStringA(const char* section, const char* entry, const char* defaultText,
                               char* buffer, DWORD size, const char* fileName) {
    if (buffer == nullptr || size == 0) {
        return 0;
    }
    ProfileDocument doc;
    if (fileName != nullptr) {
        LoadProfile(fileName, doc);
    }
    // A null section asks for all section names, a null entry for the section's entry names, each
    // as a NUL-separated list.
    if (section == nullptr) {
        return CopyList(common::ProfileSectionNames(doc), buffer, size);
    }
    if (entry == nullptr) {
        return CopyList(common::ProfileEntryNames(doc, section), buffer, size);
    }
    if (const auto value = common::ProfileValue(doc, section, entry)) {
        return CopyText(*value, buffer, size);
    }
    std::string_view fallback = defaultText == nullptr ? "" : defaultText;
    while (!fallback.empty() && fallback.back() == ' ') {
        fallback.remove_suffix(1);
    }
    return CopyText(fallback, buffer, size);
}

UINT GetPrivateProfileIntA(const char* section, const char* entry, INT defaultValue,
                           const char* fileName) {
    if (section == nullptr || entry == nullptr || fileName == nullptr) {
        return static_cast<UINT>(defaultValue);
    }
    ProfileDocument doc;
    LoadProfile(fileName, doc);
    const auto value = common::ProfileValue(doc, section, entry);
    // A missing or empty value gives the default; a value with no leading digits gives 0.
    if (!value || value->empty()) {
        return static_cast<UINT>(defaultValue);
    }
    const std::string& s = *value;
    std::size_t i = 0;
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) {
        ++i;
    }
    bool negative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
        negative = s[i] == '-';
        ++i;
    }
    UINT base = 10;
    // A leading 0 then x, o or b in either case (bit 0x20 lowers it) picks base 16, 8 or 2 and
    // skips both: "0x1F" reads 31, "017" stays decimal 17.
    if (i + 1 < s.size() && s[i] == '0') {
        const char p = static_cast<char>(s[i + 1] | 0x20);
        base = p == 'x' ? 16 : p == 'o' ? 8 : p == 'b' ? 2 : 10;
        if (base != 10) {
            i += 2;
        }
    }
    UINT number = 0;
    for (; i < s.size(); ++i) {
        const char c = s[i];
        UINT digit = 0;
        if (c >= '0' && c <= '9') {
            digit = static_cast<UINT>(c - '0');
        } else if ((c | 0x20) >= 'a' && (c | 0x20) <= 'f') {
            digit = static_cast<UINT>((c | 0x20) - 'a' + 10);
        } else {
            break;
        }
        // A digit too large for the base ends the number: "0b102" reads 2.
        if (digit >= base) {
            break;
        }
        number = number * base + digit;  // wraps like the 32-bit original
    }
    // Negation is done in unsigned arithmetic, modulo the range of UINT: "-5" gives that range's
    // maximum minus 4.
    return negative ? 0u - number : number;
}

BOOL WritePrivateProfileStringA(const char* section, const char* entry, const char* text,
                                const char* fileName) {
    if (fileName == nullptr) {
        return 0;
    }
    if (section == nullptr) {
        return entry == nullptr && text == nullptr ? 1 : 0;  // a cache flush: nothing cached
    }
    ProfileDocument doc;
    const ProfileFile got = LoadProfile(fileName, doc);
    // A file there but unreadable would lose its content if rewritten, so the call fails; a
    // missing one goes on from an empty document and is created.
    if (got == ProfileFile::Unreadable) {
        return 0;
    }
    bool changed = false;
    if (entry == nullptr) {
        changed = common::RemoveProfileSection(doc, section);
    } else if (text == nullptr) {
        changed = common::RemoveProfileEntry(doc, section, entry);
    } else {
        changed = common::SetProfileValue(doc, section, entry, text);
    }
    // An edit that changes nothing succeeds without rewriting the file.
    if (!changed) {
        return 1;
    }
    return ReplaceFileAtomically(fileName, common::WriteProfile(doc)) ? 1 : 0;
}

}  // namespace platform
