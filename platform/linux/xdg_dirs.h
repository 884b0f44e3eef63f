// Host folders of the user's session (XDG base directories), in host form without a
// trailing slash. Internal to the Linux layer.
#pragma once
#include <sys/stat.h>

#include <string>

namespace platform::linux_detail {

std::string HomeDir();
// The user's private temporary folder: $TMPDIR when it is private (see IsPrivateFolder),
// else $XDG_RUNTIME_DIR when private, else the cache home (made 0700 when missing) when
// private; empty when none is. Never a folder that other users share, such as /tmp.
std::string TempDir();
// $XDG_CONFIG_HOME when absolute, else ~/.config.
std::string ConfigHome();
// $XDG_DATA_HOME when absolute, else ~/.local/share.
std::string DataHome();
// $XDG_CACHE_HOME when absolute, else ~/.cache.
std::string CacheHome();
// $XDG_RUNTIME_DIR when it is an existing folder; else empty.
std::string RuntimeDir();

// Whether the path names, without following a link at its end, a folder that is the user's
// own and that no one else may write into; the file system's root never counts.
bool IsPrivateFolder(const std::string& nativePath);
// The same test on what stat gave for the folder.
bool IsPrivateFolderStat(const struct stat& st);

// Creates the folder and its missing parents, private to the user (0700). True when it
// exists afterwards.
bool MakePrivateDirs(const std::string& nativePath);

}  // namespace platform::linux_detail
