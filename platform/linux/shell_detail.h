// The desktop's file associations (XDG shared-mime-info globs, mimeapps.list, desktop
// entries) and the detached start of a process. Internal to the Linux layer; paths here are
// host paths.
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

// The absolute path of an executable program: a name without "/" is looked up in $PATH.
// Empty when there is no such executable file.
std::string ResolveProgram(const std::string& program);

// Starts `program` (a host path, not looked up) with the argument vector `args` (args[0] is
// what the program sees as its own name), in `directory` when it is not empty, in a session
// of its own, and returns without waiting for it. `environment` ("NAME=value" each) is set
// on top of this process's environment. 0 on success, else the errno of the failure (a
// missing program, a folder that cannot be entered, no resources).
int SpawnDetached(const std::string& program, const std::vector<std::string>& args,
                  const std::string& directory, const std::vector<std::string>& environment = {});

// For a program (a host path) inside one of the user's Wine prefixes, each name matched
// without regard to case as Wine does: starts it detached as that prefix's wine,
// `wine <program>`, with WINEPREFIX naming the prefix, Wine's debug output off, in the
// program's folder; 0, or the errno of the failure (ENOENT when no wine is installed).
// Nothing for any other path.
std::optional<int> StartInWinePrefix(const std::string& program);

}  // namespace platform::linux_detail
