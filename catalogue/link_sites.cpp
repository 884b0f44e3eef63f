/*
 * Builds the vendor and banner link tables, each entry either a site's own host or a path
 * forwarded through MakerHost, and turns an entry into its address.
 */
#include "catalogue/link_sites.h"

#include "internet/internet.h"

namespace {

constexpr LinkSite Own(const char* host) {
    return {host, nullptr};
}

constexpr LinkSite Forwarded(const char* makerPath) {
    return {nullptr, makerPath};
}

}  // namespace

const std::array<LinkSite, 9> VendorSites = {{
    Own(MakerHost),
    Own("www.pcstitch.com"),
    Own("www.ursasoftware.com"),
    Forwarded("/go/easy-cross"),
    Forwarded("/go/turbo-cross"),
    Forwarded("/go/cross-stitch-professional"),
    Own("www.embird.net"),
    Own("www.sandscomputing.com"),
    Own("www.buzzxplore.com"),
}};

const std::array<LinkSite, 2> BannerSites = {{
    Forwarded("/go/banner-ems"),
    Forwarded("/go/banner-wdc"),
}};

std::string LinkAddress(const LinkSite& site) {
    // A null host selects the forward, so makerPath must then be set: Forwarded("/go/easy-cross")
    // yields MakerHost followed by "/go/easy-cross".
    return site.host != nullptr ? std::string(site.host) : std::string(MakerHost) + site.makerPath;
}
