#include "platform/linux/registry_hive_parse.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <iterator>

#include "platform/linux/registry_utf16.h"
#include "platform/text.h"

namespace platform::linux_detail {

namespace {

constexpr DWORD kRegSz = 1;
constexpr DWORD kRegExpandSz = 2;
constexpr DWORD kRegBinary = 3;
constexpr DWORD kRegDword = 4;
constexpr DWORD kRegMultiSz = 7;

constexpr std::string_view kHeader4 = "REGEDIT4";
constexpr std::string_view kHeader5 = "Windows Registry Editor Version 5.00";

using hive_text::TrimLeft;
using hive_text::TrimRight;

std::string_view Trim(std::string_view s) {
    return TrimRight(TrimLeft(s));
}

bool StartsWithNoCase(std::string_view s, std::string_view prefix) {
    return s.size() >= prefix.size() && NamesEqual(s.substr(0, prefix.size()), prefix);
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

// 1 to maxDigits hexadecimal digits and nothing else.
bool ParseHexNumber(std::string_view s, std::size_t maxDigits, DWORD& out) {
    if (s.empty() || s.size() > maxDigits) {
        return false;
    }
    out = 0;
    for (char c : s) {
        const int d = HexDigit(c);
        if (d < 0) {
            return false;
        }
        out = (out << 4) | static_cast<DWORD>(d);
    }
    return true;
}

// What may follow a complete value: blanks, or a comment.
bool OnlyTrailer(std::string_view s) {
    s = TrimLeft(s);
    return s.empty() || s.front() == ';';
}

// A quoted text starting at s[pos] == '"'; pos ends behind the closing quote.
bool ParseQuoted(std::string_view s, std::size_t& pos, std::string& out) {
    out.clear();
    for (std::size_t i = pos + 1; i < s.size(); ++i) {
        const char c = s[i];
        if (c == '"') {
            pos = i + 1;
            return true;
        }
        if (c == '\\' && i + 1 < s.size()) {
            const char e = s[++i];
            switch (e) {
                case '\\':
                case '"':
                    out += e;
                    break;
                case 'n':
                    out += '\n';
                    break;
                case 'r':
                    out += '\r';
                    break;
                case '0':
                    out += '\0';
                    break;
                default:  // not an escape regedit knows: kept as written
                    out += '\\';
                    out += e;
                    break;
            }
            continue;
        }
        out += c;
    }
    return false;
}

// "xx,xx,..." with an optional trailing comma.
bool ParseHexBytes(std::string_view list, std::string& out) {
    out.clear();
    list = Trim(list);
    if (list.empty()) {
        return true;
    }
    std::size_t start = 0;
    while (start <= list.size()) {
        const std::size_t comma = list.find(',', start);
        const std::size_t end = comma == std::string_view::npos ? list.size() : comma;
        const std::string_view token = Trim(list.substr(start, end - start));
        if (token.empty()) {
            // Only a trailing comma may leave an empty place.
            if (comma != std::string_view::npos || end != list.size()) {
                return false;
            }
            break;
        }
        DWORD byte = 0;
        if (!ParseHexNumber(token, 2, byte)) {
            return false;
        }
        out += static_cast<char>(byte);
        if (comma == std::string_view::npos) {
            break;
        }
        start = comma + 1;
    }
    return true;
}

// The lines of a file one at a time, without their line ends: a file of many short lines
// must not become as many strings at once.
class LineReader {
  public:
    LineReader(std::string_view text, bool decode) : text_(text), decode_(decode) {}

    bool Next(std::string& line) {
        if (pos_ >= text_.size()) {
            return false;
        }
        std::size_t end = text_.find('\n', pos_);
        if (end == std::string_view::npos) {
            end = text_.size();
        }
        std::string_view raw = text_.substr(pos_, end - pos_);
        if (!raw.empty() && raw.back() == '\r') {
            raw.remove_suffix(1);
        }
        if (decode_) {
            line = DecodeTextLine(raw);
        } else {
            line.assign(raw);
        }
        pos_ = end + 1;
        return true;
    }

  private:
    std::string_view text_;
    bool decode_;
    std::size_t pos_ = 0;
};

// The distinct keys a file names, told apart by a hash of their folded path: a pass that
// only counts them finds a file of too many keys before a single key is made, at a tenth of
// the memory. Two keys that share a hash count once, which can only let a file on to the
// parse proper, whose own budget still holds.
class KeyCounter {
  public:
    // The hash of the key named `name` below the key of hash `parent` (0 for the root);
    // `added` tells whether it was not counted yet.
    std::uint64_t Add(std::uint64_t parent, std::string_view name, bool& added) {
        std::uint64_t h = parent ^ 0xcbf29ce484222325u;
        for (const char c : name) {
            h = (h ^ static_cast<unsigned char>(AsciiLower(c))) * 0x100000001b3u;
        }
        // A full mix, so that the slots of similar paths spread.
        h ^= h >> 33;
        h *= 0xff51afd7ed558ccdu;
        h ^= h >> 33;
        h = h == 0 ? 1 : h;  // 0 marks a free slot
        if ((count_ + 1) * 2 > slots_.size()) {
            Grow();
        }
        const std::size_t mask = slots_.size() - 1;
        for (std::size_t i = h & mask;; i = (i + 1) & mask) {
            if (slots_[i] == h) {
                added = false;
                return h;
            }
            if (slots_[i] == 0) {
                slots_[i] = h;
                ++count_;
                added = true;
                return h;
            }
        }
    }

  private:
    void Grow() {
        std::vector<std::uint64_t> old(std::max<std::size_t>(1024, slots_.size() * 2), 0);
        old.swap(slots_);
        const std::size_t mask = slots_.size() - 1;
        for (const std::uint64_t h : old) {
            if (h != 0) {
                std::size_t i = h & mask;
                while (slots_[i] != 0) {
                    i = (i + 1) & mask;
                }
                slots_[i] = h;
            }
        }
    }

    std::vector<std::uint64_t> slots_;
    std::size_t count_ = 0;
};

class Parser {
  public:
    // With a counter, the parse only counts the keys, into it: nothing is kept.
    Parser(LineReader& lines, std::size_t budget, std::string_view rootName, HiveKey& root,
           KeyCounter* counter = nullptr)
        : lines_(lines), budget_(budget), rootName_(rootName), root_(root), counter_(counter) {}

    HiveFileKind Run() {
        std::string line;
        bool any = false;
        while ((any = lines_.Next(line)) && Trim(line).empty()) {
        }
        if (!any) {
            return HiveFileKind::Empty;
        }
        const std::string_view header = Trim(line);
        if (header == kHeader4) {
            unicode_ = false;
        } else if (header == kHeader5) {
            unicode_ = true;
        } else {
            return HiveFileKind::Foreign;
        }
        while (lines_.Next(line)) {
            const std::string_view text = TrimLeft(line);
            if (text.empty() || text.front() == ';') {
                continue;
            }
            if (text.front() == '[') {
                current_ = KeyOfSection(text);
            } else if (current_ != nullptr && (text.front() == '@' || text.front() == '"')) {
                ParseValue(text);
            }
            if (used_ > budget_) {
                return HiveFileKind::Refused;
            }
        }
        return HiveFileKind::Regedit;
    }

  private:
    HiveKey* KeyOfSection(std::string_view line) {
        std::vector<std::string_view> levels;
        if (!SectionLevels(line, rootName_, levels)) {
            return nullptr;
        }
        if (counter_ != nullptr) {
            std::uint64_t hash = 0;
            for (const std::string_view level : levels) {
                bool added = false;
                hash = counter_->Add(hash, level, added);
                if (added) {
                    used_ += HiveKey::kKeyFootprint + level.size();
                }
            }
            return &root_;  // a section to pass the values of, as the parse proper does
        }
        HiveKey* key = &root_;
        for (const std::string_view level : levels) {
            bool added = false;
            key = &key->GetOrAddChild(level, &added);
            if (added) {
                used_ += HiveKey::kKeyFootprint + level.size();
            }
        }
        return key;
    }

    // One value line; hex data may go on over the following lines, which are then read too.
    void ParseValue(std::string_view line) {
        HiveValue value;
        std::size_t pos = 0;
        if (line.front() == '@') {
            pos = 1;
        } else if (!ParseQuoted(line, pos, value.name)) {
            return;
        }
        std::string_view rest = TrimLeft(line.substr(pos));
        if (rest.empty() || rest.front() != '=') {
            return;
        }
        rest = TrimLeft(rest.substr(1));
        if (counter_ != nullptr) {
            // Only the lines that hex data goes on over matter here.
            if (StartsWithNoCase(rest, "hex")) {
                ParseHex(rest.substr(3), value);
            }
            return;
        }
        if (!rest.empty() && rest.front() == '"') {
            std::size_t p = 0;
            std::string text;
            if (!ParseQuoted(rest, p, text) || !OnlyTrailer(rest.substr(p))) {
                return;
            }
            value.type = kRegSz;
            value.data = Utf8ToUtf16Le(text);
            value.data.append(2, '\0');
        } else if (TrimRight(rest) == "-") {
            current_->RemoveValue(value.name);
            return;
        } else if (StartsWithNoCase(rest, "dword:")) {
            DWORD number = 0;
            std::string_view digits = rest.substr(6);
            const std::size_t end = digits.find(';');
            if (!ParseHexNumber(Trim(digits.substr(0, end)), 8, number)) {
                return;
            }
            value.type = kRegDword;
            for (int k = 0; k < 4; ++k) {
                value.data += static_cast<char>((number >> (8 * k)) & 0xFF);
            }
        } else if (StartsWithNoCase(rest, "hex")) {
            if (!ParseHex(rest.substr(3), value)) {
                return;
            }
        } else {
            return;
        }
        // What the value adds: all of it when it is new, the growth of its data otherwise.
        const HiveValue* old = current_->FindValue(value.name);
        if (old == nullptr) {
            used_ += HiveKey::kValueFootprint + value.name.size() + value.data.size();
        } else if (value.data.size() > old->data.size()) {
            used_ += value.data.size() - old->data.size();
        }
        current_->SetValue(std::move(value));
    }

    bool ParseHex(std::string_view rest, HiveValue& value) {
        value.type = kRegBinary;
        if (!rest.empty() && rest.front() == '(') {
            const std::size_t close = rest.find(')');
            if (close == std::string_view::npos ||
                !ParseHexNumber(rest.substr(1, close - 1), 8, value.type)) {
                return false;
            }
            rest = rest.substr(close + 1);
        }
        if (rest.empty() || rest.front() != ':') {
            return false;
        }
        std::string list(TrimRight(rest.substr(1)));
        std::string next;
        while (!list.empty() && list.back() == '\\') {
            list.pop_back();
            if (!lines_.Next(next)) {
                break;
            }
            list += TrimRight(TrimLeft(next));
        }
        if (!ParseHexBytes(list, value.data)) {
            return false;
        }
        const bool isText =
            value.type == kRegSz || value.type == kRegExpandSz || value.type == kRegMultiSz;
        if (isText && !unicode_) {
            // REGEDIT4 keeps these in the ANSI code page.
            value.data = Utf8ToUtf16Le(value.data);
        }
        return true;
    }

    LineReader& lines_;
    std::size_t budget_;
    std::size_t used_ = 0;
    std::string_view rootName_;
    HiveKey& root_;
    KeyCounter* counter_;
    HiveKey* current_ = nullptr;
    bool unicode_ = true;
};

void AppendEscaped(std::string& out, std::string_view text) {
    out += '"';
    for (char c : text) {
        switch (c) {
            case '\\':
                out += "\\\\";
                break;
            case '"':
                out += "\\\"";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\0':
                out += "\\0";
                break;
            default:
                out += c;
        }
    }
    out += '"';
}

// A REG_SZ that reads back the same from its quoted form: one final NUL, no control
// characters, well-formed UTF-16.
bool QuotableText(const HiveValue& v, std::string& text) {
    const std::string& d = v.data;
    if (v.type != kRegSz || d.size() < 2 || d.size() % 2 != 0 || d[d.size() - 1] != 0 ||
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

void AppendHexList(std::string& out, std::string_view data, std::size_t column) {
    static const char kDigits[] = "0123456789abcdef";
    for (std::size_t k = 0; k < data.size(); ++k) {
        const std::size_t width = k + 1 < data.size() ? 3 : 2;
        if (column + width > 77 && k > 0) {
            out += "\\\r\n  ";
            column = 2;
        }
        const auto b = static_cast<unsigned char>(data[k]);
        out += kDigits[b >> 4];
        out += kDigits[b & 15];
        if (k + 1 < data.size()) {
            out += ',';
        }
        column += width;
    }
}

void AppendValue(std::string& out, const HiveValue& v) {
    const std::size_t lineStart = out.size();
    if (v.name.empty()) {
        out += '@';
    } else {
        AppendEscaped(out, v.name);
    }
    out += '=';
    std::string text;
    if (QuotableText(v, text)) {
        AppendEscaped(out, text);
    } else if (v.type == kRegDword && v.data.size() == 4) {
        DWORD n = 0;
        for (int k = 3; k >= 0; --k) {
            n = (n << 8) | static_cast<unsigned char>(v.data[k]);
        }
        char buf[16];
        std::snprintf(buf, sizeof buf, "dword:%08x", n);
        out += buf;
    } else {
        if (v.type == kRegBinary) {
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

namespace {

// How many sub-keys or values a key holds before it indexes them.
constexpr std::size_t kIndexFrom = 8;

}  // namespace

HiveKey* HiveKey::FindChild(std::string_view name) const {
    if (childIndex_) {
        const auto it = childIndex_->find(FoldName(name));
        return it == childIndex_->end() ? nullptr : it->second;
    }
    for (const auto& child : children_) {
        if (NamesEqual(child->Name(), name)) {
            return child.get();
        }
    }
    return nullptr;
}

HiveKey& HiveKey::GetOrAddChild(std::string_view name, bool* added) {
    HiveKey* found = FindChild(name);
    if (added != nullptr) {
        *added = found == nullptr;
    }
    if (found != nullptr) {
        return *found;
    }
    children_.push_back(std::make_unique<HiveKey>(std::string(name)));
    HiveKey* child = children_.back().get();
    if (childIndex_) {
        childIndex_->emplace(FoldName(name), child);
    } else if (children_.size() > kIndexFrom) {
        childIndex_ = std::make_unique<std::unordered_map<std::string, HiveKey*>>();
        for (const auto& c : children_) {
            childIndex_->emplace(FoldName(c->Name()), c.get());
        }
    }
    return *child;
}

std::list<HiveValue>::const_iterator HiveKey::FindValueIt(std::string_view name) const {
    if (valueIndex_) {
        const auto it = valueIndex_->find(FoldName(name));
        return it == valueIndex_->end() ? values_.end() : it->second;
    }
    for (auto it = values_.begin(); it != values_.end(); ++it) {
        if (NamesEqual(it->name, name)) {
            return it;
        }
    }
    return values_.end();
}

const HiveValue* HiveKey::FindValue(std::string_view name) const {
    const auto it = FindValueIt(name);
    return it == values_.end() ? nullptr : &*it;
}

void HiveKey::SetValue(HiveValue value) {
    const auto found = FindValueIt(value.name);
    if (found != values_.end()) {
        // The name keeps the spelling it was created with.
        const ValueIt it = values_.erase(found, found);  // the same place, without const
        it->type = value.type;
        it->data = std::move(value.data);
        return;
    }
    values_.push_back(std::move(value));
    if (valueIndex_) {
        valueIndex_->emplace(FoldName(values_.back().name), std::prev(values_.end()));
    } else if (values_.size() > kIndexFrom) {
        valueIndex_ = std::make_unique<std::unordered_map<std::string, ValueIt>>();
        for (auto it = values_.begin(); it != values_.end(); ++it) {
            valueIndex_->emplace(FoldName(it->name), it);
        }
    }
}

bool HiveKey::RemoveValue(std::string_view name) {
    const auto found = FindValueIt(name);
    if (found == values_.end()) {
        return false;
    }
    if (valueIndex_) {
        valueIndex_->erase(FoldName(name));
    }
    values_.erase(found);
    return true;
}

HiveKey* HiveKey::Find(const std::vector<std::string>& path) {
    HiveKey* key = this;
    for (const std::string& level : path) {
        key = key->FindChild(level);
        if (key == nullptr) {
            return nullptr;
        }
    }
    return key;
}

bool SectionLevels(std::string_view line, std::string_view rootName,
                   std::vector<std::string_view>& levels) {
    levels.clear();
    const std::size_t close = line.rfind(']');
    if (close == std::string_view::npos || close == 0) {
        return false;
    }
    const std::string_view inner = line.substr(1, close - 1);
    if (inner.empty() || inner.front() == '-') {
        return false;  // a key deletion: nothing to keep
    }
    const std::size_t cut = inner.find('\\');
    if (!NamesEqual(inner.substr(0, cut), rootName)) {
        return false;
    }
    std::size_t start = cut == std::string_view::npos ? inner.size() : cut + 1;
    while (start < inner.size()) {
        std::size_t end = inner.find('\\', start);
        if (end == std::string_view::npos) {
            end = inner.size();
        }
        if (end > start) {
            levels.push_back(inner.substr(start, end - start));
        }
        start = end + 1;
    }
    return levels.size() <= kMaxKeyDepth;
}

HiveFileKind ParseHive(std::string_view bytes, std::string_view rootName, HiveKey& root) {
    const std::size_t budget = kHiveMemoryFactor * bytes.size() + kHiveMemorySlack;
    std::string converted;
    bool decode = true;
    if (bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFF &&
        static_cast<unsigned char>(bytes[1]) == 0xFE) {
        converted = Utf16LeToUtf8(bytes.substr(2));
        bytes = converted;
        decode = false;
    } else if (bytes.substr(0, 3) == "\xEF\xBB\xBF") {
        bytes.remove_prefix(3);
    }
    // A first pass only counts the keys, so that a file of too many is refused before any
    // is made; what it passes is read by the parse proper, under the same budget.
    HiveFileKind kind = HiveFileKind::Refused;
    {
        KeyCounter counter;
        LineReader lines(bytes, decode);
        kind = Parser(lines, budget, rootName, root, &counter).Run();
    }
    if (kind == HiveFileKind::Regedit) {
        LineReader lines(bytes, decode);
        kind = Parser(lines, budget, rootName, root).Run();
    }
    if (kind == HiveFileKind::Refused) {
        root = HiveKey(std::string(root.Name()));
    }
    return kind;
}

std::string WriteHive(const HiveKey& root, std::string_view rootName) {
    std::string out(kHeader5);
    out += "\r\n";
    std::string path(rootName);
    AppendKey(out, root, path, true);
    out += "\r\n";
    return out;
}

}  // namespace platform::linux_detail
