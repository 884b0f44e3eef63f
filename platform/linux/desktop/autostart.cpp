#include "platform/linux/desktop/autostart.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

#include "platform/common/names_without_case.h"
#include "platform/file_io.h"
#include "platform/linux/desktop/desktop_entry_file.h"
#include "platform/linux/file_reading.h"
#include "platform/linux/own_executable.h"
#include "platform/linux/xdg_dirs.h"
#include "platform/paths.h"
#include "platform/text.h"

namespace platform::linux_detail {

using common::NamesEqual;

namespace {

constexpr std::size_t kMaxEntrySize = 1 << 20;
// The command line exactly as it was stored, so that reading gives it back unchanged.
constexpr std::string_view kCommandKey = "X-VelorinMenu-Command";

std::string AutostartDir() {
    return ConfigHome() + "/autostart";
}

bool IsRegularFile(const std::string& native) {
    struct stat st {};
    return !native.empty() && stat(native.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// The host program for a Windows program path: a Windows name ending in ".exe" stands for
// the Linux executable of the same name without it, when only that one exists.
std::string HostProgram(const std::string& modulePath) {
    const std::string native = ToNativePath(modulePath);
    if (native.size() > 4 && !IsRegularFile(native) &&
        NamesEqual(std::string_view(native).substr(native.size() - 4), ".exe")) {
        const std::string stem = native.substr(0, native.size() - 4);
        if (IsRegularFile(stem)) {
            return stem;
        }
    }
    return native;
}

// Splits a Windows command line into its program and the argument text. A quoted program
// ends at its quote; an unquoted one, as CreateProcess reads it, at the first blank behind
// which an existing file is named, else it is the whole line.
void SplitCommand(std::string_view command, std::string& program, std::string& arguments) {
    while (!command.empty() && (command.front() == ' ' || command.front() == '\t')) {
        command.remove_prefix(1);
    }
    if (!command.empty() && command.front() == '"') {
        const std::size_t close = command.find('"', 1);
        program = std::string(
            command.substr(1, close == std::string_view::npos ? command.npos : close - 1));
        arguments = close == std::string_view::npos ? "" : std::string(command.substr(close + 1));
    } else {
        program = std::string(command);
        arguments.clear();
        for (std::size_t blank = command.find(' '); blank != std::string_view::npos;
             blank = command.find(' ', blank + 1)) {
            const std::string candidate(command.substr(0, blank));
            if (IsRegularFile(HostProgram(candidate))) {
                program = candidate;
                arguments = std::string(command.substr(blank + 1));
                break;
            }
        }
    }
    const std::size_t first = arguments.find_first_not_of(" \t");
    arguments = first == std::string::npos ? "" : arguments.substr(first);
}

// The arguments of a Windows command line, split as CommandLineToArgvW splits them.
std::vector<std::string> WindowsArguments(std::string_view text) {
    std::vector<std::string> args;
    std::size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) {
            ++i;
        }
        if (i >= text.size()) {
            break;
        }
        std::string arg;
        bool quoted = false;
        while (i < text.size() && (quoted || (text[i] != ' ' && text[i] != '\t'))) {
            std::size_t slashes = 0;
            while (i < text.size() && text[i] == '\\') {
                ++slashes;
                ++i;
            }
            if (i < text.size() && text[i] == '"') {
                arg.append(slashes / 2, '\\');
                if (slashes % 2 == 1) {
                    arg += '"';
                } else {
                    quoted = !quoted;
                }
                ++i;
            } else {
                arg.append(slashes, '\\');
                if (i < text.size() && (quoted || (text[i] != ' ' && text[i] != '\t'))) {
                    arg += text[i++];
                }
            }
        }
        args.push_back(std::move(arg));
    }
    return args;
}

// An argument of an Exec line, quoted when it holds a character the desktop reserves.
std::string ExecArgument(std::string_view arg) {
    static constexpr std::string_view kReserved = " \t\n\"'\\><~|&;$*?#()`";
    std::string out;
    const bool quote = arg.empty() || arg.find_first_of(kReserved) != std::string_view::npos;
    if (quote) {
        out += '"';
    }
    for (char c : arg) {
        if (quote && (c == '"' || c == '`' || c == '$' || c == '\\')) {
            out += '\\';
        }
        out += c;
        if (c == '%') {
            out += '%';
        }
    }
    if (quote) {
        out += '"';
    }
    return out;
}

// The words of an Exec value (already unescaped as a string): quotes undone, "%%" made "%"
// and field codes such as %f dropped, with a word that held nothing else.
std::vector<std::string> ExecWords(std::string_view exec) {
    std::vector<std::string> words;
    std::size_t i = 0;
    while (i < exec.size()) {
        while (i < exec.size() && (exec[i] == ' ' || exec[i] == '\t')) {
            ++i;
        }
        if (i >= exec.size()) {
            break;
        }
        std::string raw;
        const bool quoted = exec[i] == '"';
        if (quoted) {
            for (++i; i < exec.size() && exec[i] != '"'; ++i) {
                if (exec[i] == '\\' && i + 1 < exec.size()) {
                    ++i;
                }
                raw += exec[i];
            }
            ++i;
        } else {
            while (i < exec.size() && exec[i] != ' ' && exec[i] != '\t') {
                raw += exec[i++];
            }
        }
        std::string word;
        for (std::size_t k = 0; k < raw.size(); ++k) {
            if (raw[k] == '%' && k + 1 < raw.size()) {
                if (raw[++k] == '%') {
                    word += '%';
                }
                continue;
            }
            word += raw[k];
        }
        if (quoted || !word.empty()) {
            words.push_back(std::move(word));
        }
    }
    return words;
}

std::string QuoteForWindows(const std::string& word) {
    return word.find_first_of(" \t") == std::string::npos && !word.empty() ? word
                                                                           : "\"" + word + "\"";
}

// The entry files standing for the value name: the exact file name first, then those that
// match it without regard to ASCII case (value names are case-insensitive).
std::vector<std::string> EntryPaths(std::string_view name) {
    const std::string dir = AutostartDir();
    const std::string file = AutostartFileName(name) + ".desktop";
    std::vector<std::string> paths;
    struct stat st {};
    if (lstat((dir + "/" + file).c_str(), &st) == 0) {
        paths.push_back(dir + "/" + file);
    }
    if (DIR* d = opendir(dir.c_str())) {
        while (const dirent* e = readdir(d)) {
            if (NamesEqual(e->d_name, file) && e->d_name != file) {
                paths.push_back(dir + "/" + e->d_name);
            }
        }
        closedir(d);
    }
    return paths;
}

// Whether the menu wrote the entry: only those are ever replaced or removed. An entry of the
// same name that the user or another program made is theirs, whatever it starts.
bool WrittenByMenu(const std::string& path) {
    std::string content;
    return ReadWholeFile(path, kMaxEntrySize, content) == WholeFile::Read &&
           FieldsOfDesktopEntry(content).writtenByMenu;
}

// The running program when the command names it. The command the menu makes for itself is
// its folder in module form without quotes, a backslash and its name (with or without
// ".exe"): a host folder holding a quote or a backslash does not survive that, so the
// executable's real path stands for it.
std::string OwnProgramIn(std::string_view command) {
    const std::string own = OwnExecutablePath();
    const auto unquoted = [](std::string_view text) {
        std::string out;
        for (char c : text) {
            if (c != '"') {
                out += c;
            }
        }
        const std::size_t first = out.find_first_not_of(" \t");
        const std::size_t last = out.find_last_not_of(" \t");
        return first == std::string::npos ? std::string() : out.substr(first, last - first + 1);
    };
    const std::string form = unquoted(ToModulePath(own));
    const std::string given = unquoted(command);
    const bool same = given == form || (given.size() == form.size() + 4 &&
                                        given.compare(0, form.size(), form) == 0 &&
                                        NamesEqual(given.substr(form.size()), ".exe"));
    return !own.empty() && same ? own : std::string();
}

// Control characters other than tab, line feed and carriage return cannot be written into a
// desktop entry: a program path holding one would come out as another path.
bool EntryCanHold(std::string_view text) {
    for (char c : text) {
        const auto b = static_cast<unsigned char>(c);
        if ((b < 0x20 && c != '\t' && c != '\n' && c != '\r') || b == 0x7F) {
            return false;
        }
    }
    return true;
}

}  // namespace

std::string AutostartFileName(std::string_view valueName) {
    static const char kDigits[] = "0123456789ABCDEF";
    if (valueName.empty()) {
        return "@";  // the key's default value; "@" itself is written %40
    }
    std::string out;
    for (std::size_t i = 0; i < valueName.size(); ++i) {
        const auto c = static_cast<unsigned char>(valueName[i]);
        const bool keep = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                          (c >= '0' && c <= '9') || c == '-' || c == '_' || (c == '.' && i > 0);
        if (keep) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += kDigits[c >> 4];
            out += kDigits[c & 15];
        }
    }
    return out;
}

std::string DesktopEntryFor(std::string_view name, std::string_view command,
                            std::string_view program, std::string_view arguments) {
    std::string exec = ExecArgument(program);
    for (const std::string& arg : WindowsArguments(arguments)) {
        exec += ' ';
        exec += ExecArgument(arg);
    }
    std::string shown = DecodeTextLine(name);
    if (EscapeDesktopValue(shown).empty()) {
        shown = "(Default)";
    }
    return DesktopEntryText("Desktop Entry", {{"Type", "Application"},
                                              {"Name", shown},
                                              {"Exec", exec},
                                              {std::string(kCommandKey), DecodeTextLine(command)}});
}

EntryFields FieldsOfDesktopEntry(std::string_view bytes) {
    const DesktopEntryFile file = ParseDesktopEntryFile(bytes);
    // A later line of a key overrides an earlier one.
    const auto last = [&](std::string_view key, std::string& value) {
        const std::vector<std::string> values = file.ValuesOf("Desktop Entry", key);
        if (!values.empty()) {
            value = values.back();
        }
        return !values.empty();
    };
    EntryFields fields;
    std::string value;
    if (last(kCommandKey, value)) {
        fields.stored = UnescapeDesktopValue(value);
        fields.writtenByMenu = true;
    }
    if (last("Exec", value)) {
        fields.exec = UnescapeDesktopValue(value);
    }
    fields.hidden = last("Hidden", value) && value == "true";
    return fields;
}

bool CommandOfDesktopEntry(std::string_view bytes, std::string& command) {
    const EntryFields fields = FieldsOfDesktopEntry(bytes);
    if (fields.hidden) {
        return false;
    }
    if (fields.writtenByMenu) {
        command = fields.stored;
        return true;
    }
    const std::vector<std::string> words = ExecWords(fields.exec);
    if (words.empty()) {
        return false;
    }
    command = QuoteForWindows(ToModulePath(words[0]));
    for (std::size_t k = 1; k < words.size(); ++k) {
        command += ' ';
        command += QuoteForWindows(words[k]);
    }
    return true;
}

LONG ReadAutostart(std::string_view name, std::string& command) {
    const std::vector<std::string> paths = EntryPaths(name);
    std::string content;
    if (paths.empty() || ReadWholeFile(paths.front(), kMaxEntrySize, content) != WholeFile::Read ||
        !CommandOfDesktopEntry(content, command)) {
        return ERROR_FILE_NOT_FOUND;
    }
    command = DecodeTextLine(command);
    return ERROR_SUCCESS;
}

LONG WriteAutostart(std::string_view name, std::string_view command) {
    std::string arguments;
    std::string host = OwnProgramIn(command);
    if (host.empty()) {
        std::string program;
        SplitCommand(command, program, arguments);
        host = HostProgram(program);
    }
    if (host.empty() || !EntryCanHold(host)) {
        return ERROR_PATH_NOT_FOUND;
    }
    // The menu's own entry of that name is replaced; without one, a new file is made, but
    // never over an entry that someone else made.
    std::string target = AutostartDir() + "/" + AutostartFileName(name) + ".desktop";
    bool taken = false;
    for (const std::string& path : EntryPaths(name)) {
        if (WrittenByMenu(path)) {
            target = path;
            taken = false;
            break;
        }
        taken = taken || path == target;
    }
    if (taken) {
        return ERROR_ACCESS_DENIED;
    }
    if (!MakePrivateDirs(AutostartDir())) {
        return ERROR_ACCESS_DENIED;
    }
    const std::string entry = DesktopEntryFor(name, command, host, arguments);
    return ReplaceFileAtomically(ToModulePath(target), entry) ? ERROR_SUCCESS : ERROR_ACCESS_DENIED;
}

LONG DeleteAutostart(std::string_view name) {
    const std::vector<std::string> paths = EntryPaths(name);
    if (paths.empty()) {
        return ERROR_FILE_NOT_FOUND;
    }
    // Entries that others made are left alone; with only those, nothing is removed.
    bool removed = false;
    bool failed = false;
    for (const std::string& path : paths) {
        if (WrittenByMenu(path)) {
            (unlink(path.c_str()) == 0 ? removed : failed) = true;
        }
    }
    return removed && !failed ? ERROR_SUCCESS : ERROR_ACCESS_DENIED;
}

}  // namespace platform::linux_detail
