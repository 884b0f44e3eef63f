// The user's Wine prefixes, found by reading files only (wine is never run to ask): the
// usual places, the folders of the prefix managers, and the desktop entries Wine writes.
// Internal to the Linux layer; paths are host paths.
#pragma once
#include <cstddef>
#include <string>
#include <vector>

namespace platform::linux_detail {

struct WinePrefix {
    std::string folder;  // the prefix, without a trailing slash; never a link itself
    std::string wine;    // the wine its manager runs it with; empty: `wine` from PATH
    // The other names it was found by (the user's own link to it, another spelling), each
    // without a trailing slash: a path through one of them is a path in this prefix.
    std::vector<std::string> names = {};
};

// As many as the registry store keeps per file.
inline constexpr std::size_t kMaxWinePrefixes = 64;

// Whether the folder is a Wine prefix of the user's: the user's own folder, or the user's own
// link naming one directly (followed as the settings writer follows it; a chain of links
// or any other link is refused),
// holding a regular file system.reg whose first line is Wine's registry header, and a
// dosdevices folder. A folder that fails this is never handed to wine, which would make a
// whole new prefix there.
bool IsWinePrefix(const std::string& folder);

// The accepted prefixes, each once (by device and inode) under its first name, or under the
// real folder when that name is a link, in this order: $WINEPREFIX,
// ~/.wine, winetricks' ~/.local/share/wineprefixes/*, Bottles (native, then Flatpak; a
// bottle at a custom path through its placeholder.yml), PlayOnLinux (with the wine version
// its playonlinux.cfg names, when installed), Lutris' game files, CrossOver's bottles, then
// the prefixes named in Wine's desktop entries. At most kMaxWinePrefixes, each with at most
// kMaxWinePrefixes other names.
std::vector<WinePrefix> FindWinePrefixes();

}  // namespace platform::linux_detail
