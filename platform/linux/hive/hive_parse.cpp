#include "platform/linux/hive/hive_parse.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <iterator>

#include "platform/common/names_without_case.h"
#include "platform/common/utf16.h"
#include "platform/linux/hive/line_reader.h"
#include "platform/text.h"

namespace platform::linux_detail {

using common::AsciiLower;
using common::FoldName;
using common::IsValidUtf16Le;
using common::NamesEqual;
using common::Utf16LeToUtf8;
using common::Utf8ToUtf16Le;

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

}  // namespace

namespace hive_text {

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

}  // namespace hive_text

using hive_text::ParseHexBytes;
using hive_text::ParseHexNumber;

std::uint64_t FoldedPathHash(std::uint64_t parent, std::string_view name) {
    std::uint64_t h = parent ^ 0xcbf29ce484222325u;
    for (const char c : name) {
        h = (h ^ static_cast<unsigned char>(AsciiLower(c))) * 0x100000001b3u;
    }
    // A full mix, so that the slots of similar paths spread.
    h ^= h >> 33;
    h *= 0xff51afd7ed558ccdu;
    h ^= h >> 33;
    return h == 0 ? 1 : h;
}

HashTable64::Slot* HashTable64::Locate(std::uint64_t key) {
    if (slots_.empty()) {
        return nullptr;
    }
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t i = key & mask;; i = (i + 1) & mask) {
        if (slots_[i].state == kFree) {
            return nullptr;
        }
        if (slots_[i].state == kUsed && slots_[i].key == key) {
            return &slots_[i];
        }
    }
}

std::uint32_t* HashTable64::Find(std::uint64_t key) {
    Slot* slot = Locate(key);
    return slot == nullptr ? nullptr : &slot->value;
}

bool HashTable64::Insert(std::uint64_t key, std::uint32_t value) {
    if (Find(key) != nullptr) {
        return false;
    }
    if ((taken_ + 1) * 2 > slots_.size()) {
        Grow();
    }
    const std::size_t mask = slots_.size() - 1;
    std::size_t i = key & mask;
    while (slots_[i].state == kUsed) {
        i = (i + 1) & mask;
    }
    taken_ += slots_[i].state == kFree ? 1 : 0;
    slots_[i] = {key, value, kUsed};
    return true;
}

void HashTable64::Erase(std::uint64_t key) {
    if (Slot* slot = Locate(key); slot != nullptr) {
        slot->state = kGone;
    }
}

namespace {

std::size_t SlotsFor(std::size_t count) {
    std::size_t size = 1024;
    while (size < count * 2) {
        size *= 2;
    }
    return size;
}

}  // namespace

bool HashSet64::Insert(std::uint64_t hash) {
    if ((count_ + 1) * 2 > slots_.size()) {
        Grow(SlotsFor(count_ + 1));
    }
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
        if (slots_[i] == hash) {
            return false;
        }
        if (slots_[i] == 0) {
            slots_[i] = hash;
            ++count_;
            return true;
        }
    }
}

void HashSet64::Reserve(std::size_t count) {
    if (SlotsFor(count) > slots_.size()) {
        Grow(SlotsFor(count));
    }
}

void HashSet64::Grow(std::size_t size) {
    std::vector<std::uint64_t> old(size, 0);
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

void HashTable64::Grow() {
    std::vector<Slot> old(std::max<std::size_t>(1024, slots_.size() * 2));
    old.swap(slots_);
    taken_ = 0;
    const std::size_t mask = slots_.size() - 1;
    for (const Slot& s : old) {
        if (s.state == kUsed) {
            std::size_t i = s.key & mask;
            while (slots_[i].state != kFree) {
                i = (i + 1) & mask;
            }
            slots_[i] = s;
            ++taken_;
        }
    }
}

namespace {

// The distinct keys a file names, told apart by a hash of their folded path: a pass that
// only counts them finds a file of too many keys before a single key is made, at a tenth of
// the memory. Two keys that share a hash count once, which can only let a file on to the
// parse proper, whose own budget still holds.
class KeyCounter : public HiveSink {
  public:
    std::size_t OpenKey(const std::vector<std::string_view>& levels, std::uint64_t) override {
        std::size_t used = 0;
        std::uint64_t hash = 0;
        for (const std::string_view level : levels) {
            hash = FoldedPathHash(hash, level);
            if (seen_.Insert(hash)) {
                used += HiveKey::kKeyFootprint + level.size();
            }
        }
        return used;
    }
    std::size_t SetValue(HiveValue) override { return 0; }
    void RemoveValue(std::string_view) override {}
    bool WantsValues() const override { return false; }

  private:
    HashSet64 seen_;
};

// The parse into a tree of keys, with what each key and value takes counted against the
// budget.
class TreeBuilder : public HiveSink {
  public:
    explicit TreeBuilder(HiveKey& root) : root_(root) {}

    std::size_t OpenKey(const std::vector<std::string_view>& levels, std::uint64_t) override {
        std::size_t used = 0;
        current_ = &root_;
        for (const std::string_view level : levels) {
            bool added = false;
            current_ = &current_->GetOrAddChild(level, &added);
            if (added) {
                used += HiveKey::kKeyFootprint + level.size();
            }
        }
        return used;
    }
    // What the value adds: all of it when it is new, the growth of its data otherwise.
    std::size_t SetValue(HiveValue value) override {
        std::size_t used = 0;
        const HiveValue* old = current_->FindValue(value.name);
        if (old == nullptr) {
            used = HiveKey::kValueFootprint + value.name.size() + value.data.size();
        } else if (value.data.size() > old->data.size()) {
            used = value.data.size() - old->data.size();
        }
        current_->SetValue(std::move(value));
        return used;
    }
    void RemoveValue(std::string_view name) override { current_->RemoveValue(name); }

  private:
    HiveKey& root_;
    HiveKey* current_ = nullptr;
};

class Parser {
  public:
    Parser(LineReader& lines, std::size_t budget, std::string_view rootName, HiveSink& sink)
        : lines_(lines), budget_(budget), rootName_(rootName), sink_(sink) {}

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
            if (!Line(line)) {
                continue;
            }
            if (used_ > budget_) {
                return HiveFileKind::Refused;
            }
        }
        return HiveFileKind::Regedit;
    }

    // Only the section whose line comes first, up to the next section line; true when that
    // line was reached (false: the lines ran out first).
    bool RunSection(bool unicode) {
        unicode_ = unicode;
        std::string line;
        bool first = true;
        while (lines_.Next(line)) {
            const std::string_view text = TrimLeft(line);
            if (!first && !text.empty() && text.front() == '[') {
                return true;
            }
            first = false;
            Line(line);
        }
        return false;
    }

    bool Unicode() const { return unicode_; }

  private:
    // One line after the header; false for a line with nothing to read.
    bool Line(const std::string& line) {
        const std::string_view text = TrimLeft(line);
        if (text.empty() || text.front() == ';') {
            return false;
        }
        if (text.front() == '[') {
            std::vector<std::string_view> levels;
            inKey_ = SectionLevels(text, rootName_, levels);
            if (inKey_) {
                used_ += sink_.OpenKey(levels, lines_.Offset());
            }
        } else if (inKey_ && (text.front() == '@' || text.front() == '"')) {
            ParseValue(text);
        }
        return true;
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
        if (!sink_.WantsValues()) {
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
            sink_.RemoveValue(value.name);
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
        used_ += sink_.SetValue(std::move(value));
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
    HiveSink& sink_;
    bool inKey_ = false;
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
    const std::size_t budget = HiveBudget(bytes.size());
    std::string converted;
    HiveLineForm form = HiveLineForm::Decoded;
    if (bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFF &&
        static_cast<unsigned char>(bytes[1]) == 0xFE) {
        converted = Utf16LeToUtf8(bytes.substr(2));
        bytes = converted;
        form = HiveLineForm::AsIs;
    } else if (bytes.substr(0, 3) == "\xEF\xBB\xBF") {
        bytes.remove_prefix(3);
    }
    // A first pass only counts the keys, so that a file of too many is refused before any
    // is made; what it passes is read by the parse proper, under the same budget.
    HiveFileKind kind = HiveFileKind::Refused;
    {
        KeyCounter counter;
        LineReader lines(bytes, 0, form);
        kind = Parser(lines, budget, rootName, counter).Run();
    }
    if (kind == HiveFileKind::Regedit) {
        LineReader lines(bytes, 0, form);
        TreeBuilder tree(root);
        kind = Parser(lines, budget, rootName, tree).Run();
    }
    if (kind == HiveFileKind::Refused) {
        root = HiveKey(std::string(root.Name()));
    }
    return kind;
}

HiveLineForm HiveFormOf(std::string_view bytes, std::size_t& start) {
    if (bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFF &&
        static_cast<unsigned char>(bytes[1]) == 0xFE) {
        start = 2;
        return HiveLineForm::Utf16;
    }
    start = bytes.substr(0, 3) == "\xEF\xBB\xBF" ? 3 : 0;
    return HiveLineForm::Decoded;
}

HiveFileKind ScanHive(const HiveReadAt& read, std::uint64_t size, std::string_view rootName,
                      HiveSink& sink, HiveLineForm& form, bool& unicode, bool& failed) {
    std::string head;
    failed = !read(0, 3, head);
    std::size_t start = 0;
    form = HiveFormOf(head, start);
    LineReader lines(read, start, form);
    Parser parser(lines, HiveBudget(size), rootName, sink);
    const HiveFileKind kind = failed ? HiveFileKind::Empty : parser.Run();
    unicode = parser.Unicode();
    failed = failed || lines.Failed();
    return kind;
}

bool ScanSection(std::string_view section, HiveLineForm form, bool unicode,
                 std::string_view rootName, HiveSink& sink) {
    LineReader lines(section, 0, form);
    return Parser(lines, 0, rootName, sink).RunSection(unicode);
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
