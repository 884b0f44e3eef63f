// The web sites behind the panel's links: the vendor buttons Btn(101) to Btn(109) and the
// banners 0 and 1. A site whose address is known is its own host name. Any other link goes
// through a path on the maker's host, whose server forwards it: the maker can point it at the
// right page at any time, and the menu never opens a name that cannot resolve. Where each
// path leads is the maker's server's business, listed in docs/PUBLISHING.md.
#pragma once
#include <array>
#include <string>

struct LinkSite {
    const char* host;       // the site's own host name; null: forwarded by the maker's host
    const char* makerPath;  // the forward's path on the maker's host ("/go/...")
};

// Btn(101 + i) is VendorSites[i]; the maker's own site first.
extern const std::array<LinkSite, 9> VendorSites;
// Banner(i) is BannerSites[i].
extern const std::array<LinkSite, 2> BannerSites;

// What the link's tooltip holds, without its spaces: a host name, or the maker's host followed
// by the forward's path.
std::string LinkAddress(const LinkSite& site);
