#include "lang/load_language.h"

#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

#include "app/program_values.h"
#include "app/settings.h"
#include "lang/lang_line.h"
#include "lang/messages.h"
#include "lang/sorted_text_list.h"
#include "misc/file_utils.h"
#include "misc/path_utils.h"
#include "misc/text_utils.h"
#include "platform/file_io.h"
#include "platform/folders.h"

std::vector<MessageRecord> Messages(1);
std::int32_t MessageCount = 0;

namespace {

// A language is the name of a file in LanguagesFolder and nothing else: a name that leads
// elsewhere (a separator, "..", a drive) or that no file of Windows can have is none.
bool IsLanguageName(const std::string& name) {
    if (name.empty() || name == "." || name == "..") {
        return false;
    }
    for (const char c : name) {
        if (static_cast<unsigned char>(c) < 0x20 || std::strchr("\\/:*?\"<>|", c) != nullptr) {
            return false;
        }
    }
    return true;
}

// The names of the files of LanguagesFolder whose extension is LNG in any case: files copied
// from Windows often keep "X.LNG", and Linux names are not matched without regard to case.
std::vector<std::string> LanguageFiles() {
    std::vector<std::string> files;
    for (std::string& file : platform::ListFolder(LanguagesFolder + "\\*.*")) {
        const std::size_t dot = file.rfind('.');
        if (dot != std::string::npos && UpperCase(file.substr(dot)) == ".LNG") {
            files.push_back(std::move(file));
        }
    }
    return files;
}

// Tests the file of the language with FileExists, which leaves its path in LastTestedPath:
// "name.lng", or else a file of that name whose extension is LNG in another case, as files
// copied from Windows often are.
bool LanguageFileExists(const std::string& name) {
    if (!IsLanguageName(name)) {
        return false;
    }
    if (FileExists(LanguagesFolder + "\\" + name + ".lng")) {
        return true;
    }
    for (const std::string& file : LanguageFiles()) {
        if (PathPart(PathNoExtension, file) == name && FileExists(LanguagesFolder + "\\" + file)) {
            return true;
        }
    }
    return false;
}

int HexValue(char c) {
    return c <= '9' ? c - '0' : c - 'A' + 10;
}

}  // namespace

void LoadLanguage() {
    bool found = LanguageFileExists(Settings.Language);
    if (!found) {
        Settings.Language = "English";
        found = LanguageFileExists(Settings.Language);
    }
    if (!found) {
        // No language at all: one empty record, so every number gives its marker text.
        Messages.assign(2, MessageRecord{});
        MessageCount = 1;
        return;
    }

    SetBusy(true);
    XFerLS.Clear();
    platform::InputFile file;
    file.Open(LastTestedPath);
    std::string idLine;
    std::string text;
    // A file that vanished since the test reads as an empty one.
    while (file.IsOpen() && !file.AtEnd() && !file.Failed()) {
        const std::string line = TrimSpaces(ReadTextLine(file));
        switch (ClassifyLangLine(line)) {
            case LangLineKind::Id:
                if (!idLine.empty()) {
                    XFerLS.Add(idLine + text);
                }
                idLine = line;
                text.clear();
                break;
            case LangLineKind::LineFeed:
                text += LfChar;
                break;
            case LangLineKind::Comment:
                break;
            case LangLineKind::Text:
                if (!text.empty()) {
                    text += LfChar;
                }
                text += line;
                break;
        }
    }
    file.Close();

    MessageCount = XFerLS.Count();
    Messages.assign(static_cast<std::size_t>(MessageCount) + 1, MessageRecord{});
    for (std::int32_t i = 0; i < MessageCount; ++i) {
        const std::string entry = XFerLS.Item(i);
        std::uint16_t value = 0;
        for (int k = 0; k < 4; ++k) {
            value = static_cast<std::uint16_t>(value * 16 + HexValue(entry[k]));
        }
        MessageRecord& record = Messages[static_cast<std::size_t>(i) + 1];
        record.Id = static_cast<std::int16_t>(value);  // 8000 to FFFF wrap to negative
        record.Text = entry.substr(4);
    }
    XFerLS.Clear();
    SetBusy(false);
}

void ListLanguages(platform::TextList& list, const std::string& prefix) {
    list.Clear();
    for (const std::string& file : LanguageFiles()) {
        const std::string name = PathPart(PathNoExtension, file);
        if (IsLanguageName(name)) {
            list.Add(prefix + name);
        }
    }
}

void ResetLangState() {
    Messages.assign(1, MessageRecord{});
    MessageCount = 0;
    XFerLS.Clear();
}
