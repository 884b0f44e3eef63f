// The values of HKCU\SOFTWARE\Microsoft\Windows\CurrentVersion\Run as the user's XDG
// autostart entries ($XDG_CONFIG_HOME/autostart/NAME.desktop), so that a program that asks
// to start at logon really does. Internal to the Linux layer.
#pragma once
#include <string>
#include <string_view>

#include "platform/win_types.h"

namespace platform::linux_detail {

// The command line stored under the value name (UTF-8): 0, or ERROR_FILE_NOT_FOUND when there
// is no entry (or a hidden one, which the desktop counts as removed).
LONG ReadAutostart(std::string_view name, std::string& command);

// Writes the entry starting the command's program, its path translated to Linux (the
// running program itself by its real path). ERROR_PATH_NOT_FOUND when the path has no Linux
// meaning, ERROR_ACCESS_DENIED when the file cannot be written or an entry of that name is
// someone else's.
LONG WriteAutostart(std::string_view name, std::string_view command);

// ERROR_FILE_NOT_FOUND when there is no entry of that name; ERROR_ACCESS_DENIED when the
// entries of that name are not the menu's own (they are left alone).
LONG DeleteAutostart(std::string_view name);

// The pieces, on texts only (tests and fuzz targets use them).
// File name of the entry: letters, digits, "-", "_" and inner "." kept, every other byte %XX.
std::string AutostartFileName(std::string_view valueName);
// The desktop entry for the command, whose program is the host path `program` with the
// arguments that followed it in the command line.
std::string DesktopEntryFor(std::string_view name, std::string_view command,
                            std::string_view program, std::string_view arguments);
// What the program reads of a desktop entry's [Desktop Entry] group (values unescaped).
struct EntryFields {
    bool hidden = false;
    bool writtenByMenu = false;  // it holds the command the menu stored: the menu made it
    std::string stored;          // that command
    std::string exec;
};
EntryFields FieldsOfDesktopEntry(std::string_view bytes);
// The command line a desktop entry stands for; false when it has none or is hidden.
bool CommandOfDesktopEntry(std::string_view bytes, std::string& command);

}  // namespace platform::linux_detail
