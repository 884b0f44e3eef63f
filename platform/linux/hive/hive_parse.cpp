#include "platform/linux/hive/hive_parse.h"

#include "platform/common/names_without_case.h"
#include "platform/common/utf16.h"
#include "platform/linux/hive/hive_format.h"
#include "platform/linux/hive/hive_hashes.h"
#include "platform/linux/hive/hive_text.h"
#include "platform/linux/hive/line_reader.h"
#include "platform/registry.h"

namespace platform::linux_detail {

using common::NamesEqual;
using common::Utf16LeToUtf8;
using common::Utf8ToUtf16Le;

namespace {

using hive_text::ParseHexBytes;
using hive_text::ParseHexNumber;
using hive_text::Trim;
using hive_text::TrimLeft;
using hive_text::TrimRight;

bool StartsWithNoCase(std::string_view s, std::string_view prefix) {
    return s.size() >= prefix.size() && NamesEqual(s.substr(0, prefix.size()), prefix);
}

// What may follow a complete value: blanks, or a comment.
bool OnlyTrailer(std::string_view s) {
    s = TrimLeft(s);
    return s.empty() || s.front() == ';';
}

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
            value.type = REG_SZ;
            value.data = Utf8ToUtf16Le(text);
            value.data.append(2, '\0');
        } else if (TrimRight(rest) == "-") {
            sink_.RemoveValue(value.name);
            return;
        } else if (StartsWithNoCase(rest, "dword:")) {
            if (!ParseDword(rest.substr(6), value.data)) {
                return;
            }
            value.type = REG_DWORD;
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
        value.type = REG_BINARY;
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
        if (IsTextType(value.type) && !unicode_) {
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

}  // namespace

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

}  // namespace platform::linux_detail
