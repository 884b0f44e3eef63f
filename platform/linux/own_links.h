// Following a symbolic link only when the user made it and it names something of the user's:
// how the settings writer and Wine prefix discovery treat links. Internal to the Linux layer;
// paths are host paths.
#pragma once
#include <string>

namespace platform::linux_detail {

enum class LinkChains {
    Follow,  // a link naming another link is followed to the end
    Refuse,  // only a link naming the thing itself is followed
};

// For a path that is a link owned by the user: the real path it resolves to (every link on
// the way followed), when that exists and is the user's own. Empty for anything else: a
// link someone else made, one naming another's file, a dangling link or a loop, and with
// LinkChains::Refuse a link naming a link.
std::string RealPathOfOwnLink(const std::string& nativePath,
                              LinkChains chains = LinkChains::Follow);

}  // namespace platform::linux_detail
