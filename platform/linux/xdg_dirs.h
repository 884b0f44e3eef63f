// Host folders of the user's session (XDG base directories), in host form without a
// trailing slash. Internal to the Linux layer.
#pragma once
#include <string>

namespace platform::linux_detail {

std::string HomeDir();
// $TMPDIR when it is an absolute path, else /tmp.
std::string TempDir();
// $XDG_CONFIG_HOME when absolute, else ~/.config.
std::string ConfigHome();
// $XDG_DATA_HOME when absolute, else ~/.local/share.
std::string DataHome();
// $XDG_RUNTIME_DIR when it is an existing folder; else empty.
std::string RuntimeDir();

// Creates the folder and its missing parents, private to the user (0700). True when it
// exists afterwards.
bool MakePrivateDirs(const std::string& nativePath);

}  // namespace platform::linux_detail
