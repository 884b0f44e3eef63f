// Fetching a URL into a file, the base URL of the maker's server and the usage pings.
#pragma once
#include <cstdint>
#include <string>

namespace platform {
class ProgressLabel;
}

// The maker's web server; every request of the program goes there.
inline constexpr char MakerHost[] = "www.velorinmenu.com";
// The maker's contact address, shown in the tooltips of the panel's caption and banner.
inline constexpr char MakerContact[] = "info@velorinmenu.com";

// Prefix of every request to the maker's server, ending with its separator.
extern std::string BaseUrl;

// Expected size and version text of the update: every download's progress text is
// measured against them (UpdateSize 0: no expected size).
extern std::int32_t UpdateSize;
extern std::string UpdateVersionText;

// Where downloads write their progress (message DownloadProgressMessage with the version,
// the bytes received and the bytes expected); nothing is written while none is attached.
extern platform::ProgressLabel* DownloadProgressLabel;
extern std::int16_t DownloadProgressMessage;

// What a download may take: a body longer than MaxBytes fails it (what was written is
// deleted), and so does a request that has not ended after MaxSeconds (0: no total limit; a
// server that sends nothing for a while is given up in any case).
struct DownloadLimits {
    std::int64_t MaxBytes = 0;
    std::int32_t MaxSeconds = 0;
};
// A ping's answer is never read; it only has to fit in the log.
inline constexpr DownloadLimits PingLimits{4 * 1024, 20};
// The update list: a list of many products with long texts stays far below this.
inline constexpr DownloadLimits UpdateListLimits{1024 * 1024, 30};
// Any other body (a setup the list gave no size for): large, but never the whole disk. A setup
// may take as long as it takes: the window stays usable and the user may quit.
inline constexpr DownloadLimits AnyBodyLimits{256 * 1024 * 1024, 0};
// The setup: the size the list announced and nothing beyond it.
DownloadLimits SetupLimits();

// Fetches the URL into the file at localPath (an older file there is deleted first). True
// when this call wrote the file at localPath, whatever the server answered, within the
// limits; an old file that stayed is no success. While it waits for the server the window
// handles its events. A download asked for while another one runs (from an event handled
// meanwhile) is refused.
bool DownloadFile(const std::string& url, const std::string& localPath,
                  const DownloadLimits& limits = AnyBodyLimits);

// The development web folder when the program runs from the maker's development folder,
// else the maker's server over https.
void SetBaseUrl();

// The text unchanged when it begins with "http://" (case counts), else with that in front.
std::string AddHttpPrefix(const std::string& text);

// Decimal digits in groups of three from the right, joined by one blank: 10200 -> "10 200".
std::string GroupThousands(std::int64_t number);

// Usage pings: the request itself is the message; the answer lands in TempFolder's "_log".
void SendInstallPing();
void SendRunPing();
// banner: "ems" or "wdc".
void SendBannerPing(const std::string& banner);

void ResetInternetState();
