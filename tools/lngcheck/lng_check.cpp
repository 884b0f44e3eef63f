#include "tools/lngcheck/lng_check.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>

#include "lang/lang_line.h"
#include "lang/message_numbers.h"
#include "misc/text_utils.h"
#include "platform/text.h"

namespace {

// The reader takes at most this many bytes a call, CR LF included.
constexpr std::size_t kReadLimit = 256;

// Beyond these a file is not a translation but a load on every start: the program reads the
// whole file and resolves every choice group of a message each time it shows the message.
constexpr std::size_t kMaxFileBytes = 256u << 10;
// Used by CheckSize for every stored message, used or not.
constexpr std::size_t kMaxMessageBytes = 4096;
// Counts only "@n(" openings with n from 1 to 4; 16 pass and 17 are an error.
constexpr std::size_t kMaxChoiceGroups = 16;

// Formats the low 16 bits as four uppercase hex digits, e.g. 26 gives "001A"; eight bytes hold the
// four digits and the terminating NUL.
std::string Hex4(unsigned value) {
    char text[8];
    std::snprintf(text, sizeof text, "%04X", value & 0xFFFFu);
    return text;
}

// The id is read from the id line, the line is that id line's number, and the text holds the lines
// that follow, joined by "\n".
struct Message {
    unsigned id;
    int line;
    std::string text;
};

// How many placeholders the program gives the message; -1 when it never asks for it.
int GivenPlaceholders(unsigned id) {
    // A linear search over the program's used messages; the id is compared on its low 16 bits, and
    // the first match wins.
    for (const UsedMessage& used : UsedMessages) {
        if (static_cast<std::uint16_t>(used.Id) == id) {
            return used.Placeholders;
        }
    }
    return -1;
}

// Scans for "%n" and "@n(" with n from 1 to 4; reported is indexed by n, so each number too high
// for the program is reported once however often it appears.
void CheckPlaceholders(const Message& m, int given, std::vector<LngFinding>& findings) {
    const std::string& t = m.text;
    bool reported[5] = {};
    // The next ")" and "," at or after a place, found again only once the place passes them,
    // so that a message of many openings is checked in one pass.
    std::size_t close = 0;
    std::size_t comma = 0;
    // Stops one byte short of the end because the digit after the sign is read.
    for (std::size_t i = 0; i + 1 < t.size(); ++i) {
        const char digit = t[i + 1];
        if ((t[i] != '%' && t[i] != '@') || digit < '1' || digit > '4') {
            continue;
        }
        const int n = digit - '0';
        const bool choice = t[i] == '@';
        // "@n" without "(" is not a choice group and is skipped before the count check, while a
        // "%n" always counts.
        if (choice && (i + 2 >= t.size() || t[i + 2] != '(')) {
            continue;
        }
        // With given 2, "%3" is reported as "it gives %1 to %2"; with given 0 every placeholder is
        // reported and the parenthesis is left off.
        if (n > given) {
            if (!reported[n]) {
                reported[n] = true;
                findings.push_back(
                    {m.line, true,
                     "message " + Hex4(m.id) + " uses placeholder " + std::to_string(n) +
                         ", which the program never gives it" +
                         (given == 0 ? "" : " (it gives %1 to %" + std::to_string(given) + ")")});
            }
            continue;
        }
        if (choice) {
            // A cached position is reused while it still lies at or after the group's "(", found
            // at i + 2; npos is larger than any place, so a search that failed is never repeated.
            if (close < i + 3) {
                close = t.find(')', i + 3);
            }
            if (comma < i + 3) {
                comma = t.find(',', i + 3);
            }
            // An unclosed group is only a warning, since the program shows it as written.
            if (close == std::string::npos || comma == std::string::npos) {
                findings.push_back(
                    {m.line, false,
                     "message " + Hex4(m.id) + ": choice group @" + digit +
                         "( is not closed by \",\" and \")\"; it is shown as written"});
            } else if (comma > close) {
                // E.g. "@1(a)b,c" finds ")" before ",".
                findings.push_back({m.line, false,
                                    "message " + Hex4(m.id) + ": choice group @" + digit +
                                        "( has its \")\" before the \",\""});
            }
        }
    }
}

// Sizes no translation needs, of any message, used or not: the program keeps and sorts every
// message it reads.
void CheckSize(const Message& m, std::vector<LngFinding>& findings) {
    if (m.text.size() > kMaxMessageBytes) {
        findings.push_back({m.line, true,
                            "message " + Hex4(m.id) + " is " + std::to_string(m.text.size()) +
                                " bytes long; no text of the menu needs more than " +
                                std::to_string(kMaxMessageBytes)});
    }
    std::size_t groups = 0;
    for (std::size_t at = m.text.find('@'); at != std::string::npos;
         at = m.text.find('@', at + 1)) {
        if (at + 2 < m.text.size() && m.text[at + 1] >= '1' && m.text[at + 1] <= '4' &&
            m.text[at + 2] == '(') {
            ++groups;
        }
    }
    if (groups > kMaxChoiceGroups) {
        findings.push_back({m.line, true,
                            "message " + Hex4(m.id) + " has " + std::to_string(groups) +
                                " choice groups; more than " + std::to_string(kMaxChoiceGroups) +
                                " is no translation, and each costs time whenever it is shown"});
    }
}

}  // namespace

std::vector<LngFinding> CheckLanguageText(std::string_view bytes) {
    std::vector<LngFinding> findings;
    std::vector<Message> stored;
    bool open = false;
    Message current{};
    int lineNumber = 1;
    int lfOnlyFirst = 0;
    // Only the first line ending in a bare LF is reported, together with how many more there are.
    int lfOnlyCount = 0;
    // Holds the line whose split was last reported, so a line cut into several chunks is reported
    // once.
    int longReported = 0;
    bool strayReported = false;

    std::size_t pos = 0;
    while (pos < bytes.size()) {
        const int chunkLine = lineNumber;
        const std::size_t start = pos;
        // Ends a chunk after its LF or at 256 bytes, whichever comes first.
        while (pos < bytes.size() && pos - start < kReadLimit) {
            if (bytes[pos++] == '\n') {
                break;
            }
        }
        const std::string_view chunk = bytes.substr(start, pos - start);
        std::string_view content;
        // The chunk is never empty, because the loop above always takes at least one byte.
        if (chunk.back() == '\n') {
            ++lineNumber;
            if (chunk.size() < 2 || chunk[chunk.size() - 2] != '\r') {
                if (lfOnlyCount++ == 0) {
                    lfOnlyFirst = chunkLine;
                }
            }
            // The reader drops two bytes whatever they are.
            content = chunk.size() < 2 ? std::string_view() : chunk.substr(0, chunk.size() - 2);
        } else if (chunk.size() == kReadLimit) {
            if (longReported != chunkLine) {
                longReported = chunkLine;
                findings.push_back(
                    {chunkLine, true, "line is longer than 254 characters; the reader splits it"});
            }
            continue;
        } else {
            findings.push_back({chunkLine, true, "last line has no CR LF and is never read"});
            break;
        }
        // The rest of a split line is read as a line of its own, as the program does; its
        // first bytes may belong to a character cut in two, so it is not checked for UTF-8.
        if (longReported != chunkLine && !platform::IsValidUtf8(content)) {
            findings.push_back({chunkLine, true, "not valid UTF-8 (read as Windows-1252)"});
        }
        const std::string line = TrimSpaces(platform::DecodeTextLine(content));
        switch (ClassifyLangLine(line)) {
            case LangLineKind::Id: {
                // A message is stored only when the next id line arrives.
                if (open) {
                    stored.push_back(current);
                }
                unsigned id = 0;
                // Reads the line as uppercase hexadecimal digits.
                for (char c : line) {
                    id = id * 16 + static_cast<unsigned>(c <= '9' ? c - '0' : c - 'A' + 10);
                }
                // Reported, but the message is still kept and checked.
                if (id >= 0x8000) {
                    findings.push_back(
                        {chunkLine, true,
                         "id " + line + " is 8000 or more; such ids break the lookup's order"});
                }
                open = true;
                current = Message{id, chunkLine, {}};
                break;
            }
            case LangLineKind::LineFeed:
            case LangLineKind::Text:
                // Stray text is reported once per file, however many lines there are.
                if (!open) {
                    if (!strayReported) {
                        strayReported = true;
                        findings.push_back(
                            {chunkLine, true, "text before the first id line is dropped"});
                    }
                    break;
                }
                // A line-feed line adds "\n" with no separator, while text lines are joined by
                // "\n".
                if (ClassifyLangLine(line) == LangLineKind::LineFeed) {
                    current.text += '\n';
                } else {
                    current.text += (current.text.empty() ? "" : "\n") + line;
                }
                break;
            case LangLineKind::Comment:
                break;
        }
    }
    // The last message is never stored, so it is left out of every check below and counts as
    // missing if the program uses it.
    if (open && !current.text.empty()) {
        findings.push_back(
            {current.line, true,
             "message " + Hex4(current.id) + " is lost: no id line follows it to close it"});
    }
    if (lfOnlyCount > 0) {
        findings.push_back(
            {lfOnlyFirst, true,
             "line ends with a line feed alone, not CR LF" +
                 (lfOnlyCount > 1 ? " (and " + std::to_string(lfOnlyCount - 1) + " more lines)"
                                  : std::string())});
    }

    if (bytes.size() > kMaxFileBytes) {
        findings.push_back({0, true,
                            "file is " + std::to_string(bytes.size()) +
                                " bytes; a language file needs a few kilobytes, and the program "
                                "reads all of it at every start (at most " +
                                std::to_string(kMaxFileBytes) + ")"});
    }
    // Maps each id to the line of its first definition; a duplicate is still size-checked but is
    // not checked again for use or placeholders.
    std::map<unsigned, int> firstLine;
    for (const Message& m : stored) {
        CheckSize(m, findings);
        const auto [it, added] = firstLine.emplace(m.id, m.line);
        if (!added) {
            findings.push_back({m.line, true,
                                "message " + Hex4(m.id) + " is defined twice (first at line " +
                                    std::to_string(it->second) + ")"});
            continue;
        }
        const int given = GivenPlaceholders(m.id);
        if (given < 0) {
            findings.push_back(
                {m.line, false, "message " + Hex4(m.id) + " is not used by the program"});
        } else {
            CheckPlaceholders(m, given, findings);
        }
    }
    // A used message is missing unless one of the stored messages defines it.
    for (const UsedMessage& used : UsedMessages) {
        const unsigned id = static_cast<std::uint16_t>(used.Id);
        if (firstLine.count(id) == 0) {
            findings.push_back({0, true, "message " + Hex4(id) + " is missing"});
        }
    }
    // A stable sort keeps the order in which findings of the same line were added.
    std::stable_sort(
        findings.begin(), findings.end(), [](const LngFinding& a, const LngFinding& b) {
            // Findings of the whole file come after those of its lines.
            const auto key = [](const LngFinding& f) { return f.Line > 0 ? f.Line : INT_MAX; };
            return key(a) < key(b);
        });
    return findings;
}

int RunLngCheck(const std::vector<std::string>& files, std::ostream& out) {
    int status = 0;
    for (const std::string& file : files) {
        // Read as binary so that CR bytes reach the CR LF check.
        std::ifstream in(file, std::ios::binary);
        if (!in) {
            out << file << ": error: cannot be read\n";
            status = 1;
            continue;
        }
        const std::string bytes((std::istreambuf_iterator<char>(in)),
                                std::istreambuf_iterator<char>());
        for (const LngFinding& f : CheckLanguageText(bytes)) {
            out << file;
            // Whole-file findings are printed without a line number.
            if (f.Line > 0) {
                out << ':' << f.Line;
            }
            out << (f.Error ? ": error: " : ": warning: ") << f.Text << '\n';
            if (f.Error) {
                status = 1;
            }
        }
    }
    // Stays 0 only when every file could be read and no finding is an error; warnings leave it
    // alone.
    return status;
}
