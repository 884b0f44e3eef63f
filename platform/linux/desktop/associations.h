// The desktop's file associations: XDG shared-mime-info globs, mimeapps.list and the
// applications' desktop entries. Internal to the Linux layer; paths here are host paths.
#pragma once
#include <optional>
#include <string>
#include <vector>

namespace platform::linux_detail {

// The MIME type of a file by its name (globs2 of the shared MIME database, a built-in
// answer for HTML); "inode/directory" for a folder. Empty when the type is unknown.
std::string MimeTypeOf(const std::string& nativePath);

// An application's desktop entry: what is needed to build its command line.
struct DesktopEntry {
    std::string path;  // the .desktop file
    std::string exec;  // the Exec value, still escaped and quoted
    std::string name;
    std::string icon;
};

// The desktop's default application for a MIME type, as the XDG association rules choose
// it among the installed entries (those whose program exists).
std::optional<DesktopEntry> DefaultApplicationFor(const std::string& mimeType);

// A desktop entry read from a file; nothing when it is no usable application.
std::optional<DesktopEntry> ReadDesktopEntry(const std::string& nativePath);

// Whether the file is a desktop entry inside one of the XDG applications folders, that is,
// one the user or the system installed (not, say, one downloaded into a temporary folder).
bool IsInstalledDesktopEntry(const std::string& nativePath);

// The command line of an entry for one file or URL (`target`, may be empty), field codes
// expanded; the first element is the program as written. Empty when the Exec value is
// malformed.
std::vector<std::string> ExpandExec(const DesktopEntry& entry, const std::string& target);

}  // namespace platform::linux_detail
