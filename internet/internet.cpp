#include "internet/internet.h"

#include <array>

#include "app/program_values.h"
#include "internet/update_list.h"
#include "lang/lang_text.h"
#include "misc/do_events.h"
#include "misc/file_utils.h"
#include "misc/path_utils.h"
#include "platform/file_io.h"
#include "platform/folders.h"
#include "platform/internet.h"
#include "platform/process.h"
#include "platform/progress_label.h"

std::string BaseUrl;
std::int32_t UpdateSize = 0;
std::string UpdateVersionText;
platform::ProgressLabel* DownloadProgressLabel = nullptr;
std::int16_t DownloadProgressMessage = 8;

namespace {

// The handles of the running download; null between downloads.
platform::HINTERNET InternetHandle = nullptr;
platform::HINTERNET UrlHandle = nullptr;
bool DownloadRunning = false;

constexpr std::size_t kBlockSize = 1024;

// The development copy fetches its update list from the web folder beside it.
const char* const kDevelopmentBaseUrl = "file://f:\\Crovane\\Velorin\\html\\";

std::string AgentName() {
    return PathPart(PathNoExtension, platform::ExecutableName());
}

// floor(total * 100 / size); false when there is no size to measure against.
bool Percentage(std::int64_t total, std::int32_t size, std::int64_t& percent) {
    if (size == 0) {
        return false;
    }
    const std::int64_t scaled = total * 100;
    percent = scaled / size;
    if ((scaled % size != 0) && ((scaled < 0) != (size < 0))) {
        --percent;
    }
    return true;
}

void ShowProgress(std::int64_t total) {
    if (DownloadProgressLabel == nullptr) {
        return;
    }
    std::int64_t percent = 0;
    if (Percentage(total, UpdateSize, percent) && percent % 5 != 0) {
        return;
    }
    DownloadProgressLabel->SetText(LangText(DownloadProgressMessage, UpdateVersionText,
                                            GroupThousands(total), GroupThousands(UpdateSize), "",
                                            false));
    DownloadProgressLabel->Repaint();
}

void SendPing(const std::string& name) {
    DownloadFile(BaseUrl + name, TempFilePath("_log"), PingLimits);
}

// Called by the Internet calls while they wait for the server.
void WhileWaiting(platform::HINTERNET, std::uintptr_t, platform::DWORD, void*, platform::DWORD) {
    DoEvents();
}

}  // namespace

DownloadLimits SetupLimits() {
    return UpdateSize > 0 ? DownloadLimits{UpdateSize, 0} : AnyBodyLimits;
}

bool DownloadFile(const std::string& url, const std::string& localPath,
                  const DownloadLimits& limits) {
    // Both downloads would share the module's handles; the one asked for from an event
    // handler in between blocks is refused instead.
    if (DownloadRunning) {
        return false;
    }
    DownloadRunning = true;
    SetBusy(true);
    platform::DeleteUrlCacheEntryA(url.c_str());
    if (FileExists(localPath)) {
        platform::DeleteOneFile(localPath);
    }
    // Success means that this call wrote the file: an old file that could not be deleted
    // (another user's, say) must never pass for the answer, or the update install would
    // verify and start a file the server never sent.
    bool written = false;
    bool tooLong = false;
    InternetHandle = platform::InternetOpenA(AgentName().c_str(),
                                             platform::INTERNET_OPEN_TYPE_PRECONFIG, "", "", 0);
    if (InternetHandle != nullptr) {
        if (limits.MaxSeconds > 0) {
            platform::DWORD ms = static_cast<platform::DWORD>(limits.MaxSeconds) * 1000;
            platform::InternetSetOptionA(InternetHandle, platform::INTERNET_OPTION_TOTAL_TIMEOUT,
                                         &ms, sizeof ms);
        }
        platform::InternetSetStatusCallbackA(InternetHandle, WhileWaiting);
        UrlHandle = platform::InternetOpenUrlA(InternetHandle, url.c_str(), "", 0,
                                               platform::INTERNET_FLAG_RELOAD, 0);
        if (UrlHandle != nullptr) {
            platform::OutputFile file;
            // Without a local file the answer is still read to its end, and dropped.
            written = file.Create(localPath, true);
            std::array<char, kBlockSize> block{};
            std::int64_t total = 0;
            for (;;) {
                platform::DWORD got = 0;
                platform::InternetReadFile(UrlHandle, block.data(), kBlockSize, &got);
                if (got == 0) {
                    break;
                }
                // An endless or oversized body stops here, before it fills the disk.
                if (total + got > limits.MaxBytes) {
                    tooLong = true;
                    break;
                }
                file.Write(block.data(), got);
                total += got;
                ShowProgress(total);
                DoEvents();
            }
            file.Close();
            platform::InternetCloseHandle(UrlHandle);
            UrlHandle = nullptr;
        }
        platform::InternetCloseHandle(InternetHandle);
        InternetHandle = nullptr;
    }
    if (tooLong && written) {
        platform::DeleteOneFile(localPath);
        written = false;
    }
    SetBusy(false);
    DownloadRunning = false;
    return FileExists(localPath) && written;
}

void SetBaseUrl() {
    if (ProgramFolder == DevelopmentFolder) {
        BaseUrl = kDevelopmentBaseUrl;
    } else {
        // The update list decides which program is started, so it is fetched only over an
        // authenticated channel.
        BaseUrl = std::string("https://") + MakerHost + "/";
    }
}

std::string AddHttpPrefix(const std::string& text) {
    return text.starts_with("http://") ? text : "http://" + text;
}

std::string GroupThousands(std::int64_t number) {
    // Groups of three from the right, the first group taking what is left over. Built from
    // the left: prepending a group at a time draws a false -Wrestrict warning from GCC 12.
    const std::string digits = std::to_string(number);
    std::string result;
    std::size_t length = digits.size() % 3 == 0 ? 3 : digits.size() % 3;
    for (std::size_t at = 0; at < digits.size(); at += length, length = 3) {
        if (!result.empty()) {
            result += ' ';
        }
        result.append(digits, at, length);
    }
    return result;
}

void SendInstallPing() {
    SendPing("_menu-ins");
}

void SendRunPing() {
    SendPing("_menu-run");
}

void SendBannerPing(const std::string& banner) {
    SendPing("_menu-banner-" + banner);
}

void ResetInternetState() {
    BaseUrl.clear();
    UpdateSize = 0;
    UpdateVersionText.clear();
    DownloadProgressLabel = nullptr;
    DownloadProgressMessage = 8;
    UpdateSetupName.clear();
    UpdateDigest.clear();
}
