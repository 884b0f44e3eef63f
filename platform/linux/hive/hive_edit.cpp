#include "platform/linux/hive/hive_edit.h"

#include "platform/common/names_without_case.h"
#include "platform/common/utf16.h"
#include "platform/linux/hive/hive_format.h"
#include "platform/linux/hive/hive_parse.h"
#include "platform/linux/hive/hive_text.h"
#include "platform/linux/hive/hive_write.h"
#include "platform/text.h"

namespace platform::linux_detail {

using common::IsValidUtf16Le;
using common::NamesEqual;
using common::Utf16LeToUtf8;
using common::Utf8ToUtf16Le;

namespace {

using hive_text::TrimLeft;
using hive_text::TrimRight;

// The file's text as lines, in UTF-8 whatever the file's own form, and that form to give the
// edited text back in. Each line keeps its own line end, so what is not edited is copied as
// it was.
class HiveLines {
  public:
    bool Open(std::string_view bytes) {
        if (bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFF &&
            static_cast<unsigned char>(bytes[1]) == 0xFE) {
            const std::string_view body = bytes.substr(2);
            // Only a well-formed file comes back unchanged from UTF-8.
            if (body.size() % 2 != 0 || !IsValidUtf16Le(body)) {
                return false;
            }
            prefix_ = std::string(bytes.substr(0, 2));
            utf16_ = true;
            text_ = Utf16LeToUtf8(body);
        } else {
            if (bytes.substr(0, 3) == "\xEF\xBB\xBF") {
                prefix_ = std::string(bytes.substr(0, 3));
                bytes.remove_prefix(3);
            }
            text_ = bytes;
        }
        std::size_t start = 0;
        while (start < text_.size()) {
            const std::size_t end = text_.find('\n', start);
            const std::size_t next = end == std::string::npos ? text_.size() : end + 1;
            lines_.push_back({start, next});
            start = next;
        }
        const std::size_t lf = text_.find('\n');
        eol_ = lf != std::string::npos && lf > 0 && text_[lf - 1] == '\r' ? "\r\n" : "\n";
        drop_.assign(lines_.size(), false);
        return true;
    }

    std::size_t Count() const { return lines_.size(); }
    // The line without its line end.
    std::string_view Line(std::size_t i) const {
        std::string_view line(text_.data() + lines_[i].start, lines_[i].next - lines_[i].start);
        if (!line.empty() && line.back() == '\n') {
            line.remove_suffix(1);
        }
        if (!line.empty() && line.back() == '\r') {
            line.remove_suffix(1);
        }
        return line;
    }
    const std::string& LineEnd() const { return eol_; }

    void Drop(std::size_t first, std::size_t last) {
        for (std::size_t i = first; i <= last; ++i) {
            drop_[i] = true;
        }
    }
    // `lines` (ending with a line end) go in behind line `after`; at the end of the file when
    // `after` is Count().
    void Insert(std::size_t after, std::string lines) {
        insertAfter_ = after;
        insert_ = std::move(lines);
    }

    std::string Close() const {
        std::string out;
        out.reserve(text_.size() + insert_.size());
        const auto insert = [&] {
            // A last line without its line end gets one; a carriage return it ends with is
            // already half of it.
            if (!out.empty() && out.back() != '\n') {
                out += out.back() == '\r' ? "\n" : eol_;
            }
            out += insert_;
        };
        for (std::size_t i = 0; i < lines_.size(); ++i) {
            if (!drop_[i]) {
                out.append(text_, lines_[i].start, lines_[i].next - lines_[i].start);
            }
            if (i == insertAfter_) {
                insert();
            }
        }
        if (insertAfter_ == lines_.size()) {
            insert();
        }
        return prefix_ + (utf16_ ? Utf8ToUtf16Le(out) : out);
    }

  private:
    struct Span {
        std::size_t start;
        std::size_t next;
    };
    std::string prefix_;
    bool utf16_ = false;
    std::string text_;
    std::vector<Span> lines_;
    std::vector<bool> drop_;
    std::string eol_ = "\r\n";
    std::size_t insertAfter_ = static_cast<std::size_t>(-1);
    std::string insert_;
};

// Where a key's lines are, read as ParseHive reads the file.
struct KeyPlace {
    std::string header;  // the file's first line
    bool hasSection = false;
    std::size_t last = 0;  // the key's last section ends with this line
    // What must come first behind the file's last line: hex data that ends the file with a
    // backslash takes in whatever follows as its own. A blank line ends it; data that cannot
    // end so (it holds a backslash, and is broken anyway) takes a comment line as well.
    std::string closing;
};

enum class Section { None, Root, Key };

// Which root and key a section line opens, by the parser's rules: a deletion, a section of
// another root or one too deep is none of the root's.
Section SectionOf(std::string_view line, std::string_view rootName,
                  const std::vector<std::string>& path) {
    const std::string decoded = DecodeTextLine(line);
    std::vector<std::string_view> levels;
    if (!SectionLevels(decoded, rootName, levels)) {
        return Section::None;
    }
    bool same = levels.size() == path.size();
    for (std::size_t k = 0; same && k < levels.size(); ++k) {
        same = NamesEqual(levels[k], path[k]);
    }
    return same ? Section::Key : Section::Root;
}

// Whether the parser reads the value line's data on over the following lines: a well-formed
// start of hex data ("name"=hex:, =hex(n):).
bool HexStart(std::string_view line) {
    std::size_t pos = 1;
    if (line.front() == '"') {
        while (pos < line.size() && line[pos] != '"') {
            pos += line[pos] == '\\' && pos + 1 < line.size() ? 2 : 1;
        }
        if (pos >= line.size()) {
            return false;
        }
        ++pos;
    }
    std::string_view rest = TrimLeft(line.substr(pos));
    if (rest.empty() || rest.front() != '=') {
        return false;
    }
    rest = TrimLeft(rest.substr(1));
    if (rest.size() < 3 || !NamesEqual(rest.substr(0, 3), "hex")) {
        return false;
    }
    rest.remove_prefix(3);
    if (!rest.empty() && rest.front() == '(') {
        const std::size_t close = rest.find(')');
        const std::string_view digits =
            close == std::string_view::npos ? std::string_view() : rest.substr(1, close - 1);
        if (digits.empty() || digits.size() > 8 ||
            digits.find_first_not_of("0123456789abcdefABCDEF") != std::string_view::npos) {
            return false;
        }
        rest.remove_prefix(close + 1);
    }
    return !rest.empty() && rest.front() == ':';
}

// Finds the key's sections and, when `name` is given, drops every line that sets that value:
// a line the parser takes as setting it, with the lines its data goes on over. Everything
// else, a line of that name the parser does not understand included, stays.
KeyPlace Scan(HiveLines& lines, std::string_view rootName, const std::vector<std::string>& path,
              const std::string* name) {
    KeyPlace place;
    std::size_t i = 0;
    while (i < lines.Count() && TrimRight(TrimLeft(lines.Line(i))).empty()) {
        ++i;
    }
    if (i == lines.Count()) {
        return place;
    }
    place.header = std::string(lines.Line(i));
    Section section = Section::None;
    for (++i; i < lines.Count(); ++i) {
        const std::string_view line = TrimLeft(lines.Line(i));
        if (line.empty() || line.front() == ';') {
            continue;
        }
        if (line.front() == '[') {
            section = SectionOf(line, rootName, path);
            if (section == Section::Key) {
                place.hasSection = true;
                place.last = i;
            }
            continue;
        }
        if (section == Section::None || (line.front() != '@' && line.front() != '"')) {
            continue;
        }
        // The value's lines, as the parser gathers them.
        const std::size_t first = i;
        if (HexStart(line)) {
            std::string list(TrimRight(line));
            while (!list.empty() && list.back() == '\\' && i + 1 < lines.Count()) {
                list.pop_back();
                list += TrimRight(TrimLeft(lines.Line(++i)));
            }
            const bool dangling = !list.empty() && list.back() == '\\';
            const bool stuck = dangling && list.size() > 1 && list[list.size() - 2] == '\\';
            place.closing = !dangling ? "" : stuck ? "\r\n;\r\n" : "\r\n";
        }
        if (section != Section::Key) {
            continue;
        }
        place.last = i;
        if (name == nullptr) {
            continue;
        }
        // Whether these lines set the value is the parser's own answer.
        std::string alone = place.header + "\n[" + std::string(rootName) + "]\n";
        for (std::size_t k = first; k <= i; ++k) {
            alone += lines.Line(k);
            alone += '\n';
        }
        HiveKey key;
        if (ParseHive(alone, rootName, key) == HiveFileKind::Regedit &&
            key.FindValue(*name) != nullptr) {
            lines.Drop(first, i);
        }
    }
    return place;
}

// The lines WriteHive gives the key's section: its name line, then its values.
std::string SectionLines(std::string_view rootName, const std::vector<std::string>& path,
                         const HiveValue* value) {
    HiveKey root;
    HiveKey* key = &root;
    for (const std::string& level : path) {
        key = &key->GetOrAddChild(level);
    }
    if (value != nullptr) {
        key->SetValue(*value);
    }
    const std::string whole = WriteHive(root, rootName);
    const std::size_t open = whole.find("\r\n[");
    if (open == std::string::npos) {
        return {};
    }
    std::string section = whole.substr(open + 2);
    section.resize(section.size() - 2);  // the blank line that ends the file
    return section;
}

std::string WithLineEnds(std::string text, const std::string& eol) {
    if (eol == "\r\n") {
        return text;
    }
    std::string out;
    for (char c : text) {
        if (c != '\r') {
            out += c;
        }
    }
    return out;
}

bool Edit(std::string& text, std::string_view rootName, const std::vector<std::string>& path,
          const std::string* name, const HiveValue* value, bool section) {
    HiveLines lines;
    if (!lines.Open(text)) {
        return false;
    }
    const KeyPlace place = Scan(lines, rootName, path, name);
    if (value != nullptr || (section && !place.hasSection)) {
        std::string added = SectionLines(rootName, path, value);
        if (added.empty()) {
            return section && value == nullptr;  // the root needs no section of its own
        }
        const bool textType = value != nullptr && IsTextType(value->type);
        // REGEDIT4 reads hex data of text values in the ANSI code page, not in UTF-16.
        if (textType && TrimRight(TrimLeft(place.header)) == kHeader4 &&
            added.find("=hex") != std::string::npos) {
            return false;
        }
        const bool inSection = place.hasSection && value != nullptr;
        const std::string closing =
            !inSection || place.last + 1 == lines.Count() ? place.closing : std::string();
        if (inSection) {
            lines.Insert(place.last, WithLineEnds(closing + added.substr(added.find("]\r\n") + 3),
                                                  lines.LineEnd()));
        } else {
            const bool blankBefore = !closing.empty() || lines.Count() == 0 ||
                                     TrimRight(lines.Line(lines.Count() - 1)).empty();
            lines.Insert(lines.Count(), WithLineEnds(closing + (blankBefore ? "" : "\r\n") + added,
                                                     lines.LineEnd()));
        }
    }
    text = lines.Close();
    return true;
}

}  // namespace

bool RemoveValueInText(std::string& text, std::string_view rootName,
                       const std::vector<std::string>& path, std::string_view name) {
    const std::string wanted(name);
    return Edit(text, rootName, path, &wanted, nullptr, false);
}

bool SetValueInText(std::string& text, std::string_view rootName,
                    const std::vector<std::string>& path, const HiveValue& value) {
    return Edit(text, rootName, path, &value.name, &value, false);
}

bool AddKeyInText(std::string& text, std::string_view rootName,
                  const std::vector<std::string>& path) {
    return Edit(text, rootName, path, nullptr, nullptr, true);
}

}  // namespace platform::linux_detail
