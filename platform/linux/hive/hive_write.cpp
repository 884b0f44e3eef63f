#include "platform/linux/hive/hive_write.h"

#include <cstdio>

#include "platform/common/utf16.h"
#include "platform/linux/hive/hive_format.h"
#include "platform/registry.h"

namespace platform::linux_detail {

using common::IsValidUtf16Le;
using common::Utf16LeToUtf8;

namespace {

// A REG_SZ that reads back the same from its quoted form: one final NUL, no control
// characters, well-formed UTF-16.
bool QuotableText(const HiveValue& v, std::string& text) {
    const std::string& d = v.data;
    if (v.type != REG_SZ || d.size() < 2 || d.size() % 2 != 0 || d[d.size() - 1] != 0 ||
        d[d.size() - 2] != 0 || !IsValidUtf16Le(d)) {
        return false;
    }
    text = Utf16LeToUtf8(std::string_view(d).substr(0, d.size() - 2));
    for (char c : text) {
        if (static_cast<unsigned char>(c) < 0x20) {
            return false;
        }
    }
    return true;
}

void AppendValue(std::string& out, const HiveValue& v) {
    const std::size_t lineStart = out.size();
    if (v.name.empty()) {
        out += '@';
    } else {
        AppendQuoted(out, v.name);
    }
    out += '=';
    std::string text;
    if (QuotableText(v, text)) {
        AppendQuoted(out, text);
    } else if (v.type == REG_DWORD && v.data.size() == 4) {
        AppendDword(out, v.data);
    } else {
        if (v.type == REG_BINARY) {
            out += "hex:";
        } else {
            char buf[24];
            std::snprintf(buf, sizeof buf, "hex(%x):", v.type);
            out += buf;
        }
        AppendHexList(out, v.data, out.size() - lineStart);
    }
    out += "\r\n";
}

// `path` is the key's full name; it is extended for each sub-key and restored after.
void AppendKey(std::string& out, const HiveKey& key, std::string& path, bool isRoot) {
    // A key with neither values nor sub-keys needs a section of its own; one with sub-keys
    // only is implied by theirs. Writing every level would let a deep key of a hostile file
    // multiply the file's size hundreds of times.
    if (!key.Values().empty() || (!isRoot && key.Children().empty())) {
        out += "\r\n[";
        out += path;
        out += "]\r\n";
        for (const HiveValue& v : key.Values()) {
            AppendValue(out, v);
        }
    }
    for (const auto& child : key.Children()) {
        const std::size_t length = path.size();
        path += '\\';
        path += child->Name();
        AppendKey(out, *child, path, false);
        path.resize(length);
    }
}

}  // namespace

std::string WriteHive(const HiveKey& root, std::string_view rootName) {
    std::string out(kHeader5);
    out += "\r\n";
    std::string path(rootName);
    AppendKey(out, root, path, true);
    out += "\r\n";
    return out;
}

}  // namespace platform::linux_detail
