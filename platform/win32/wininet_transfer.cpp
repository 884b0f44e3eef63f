// The transfers of the Internet calls over WinINet. Each URL is fetched by a thread of its
// own, through its own WinINet session, into a small buffer; the caller's thread only waits for
// that buffer, a slice at a time, and the whole request's time limit and the stall bound hold
// there however the server behaves. A transfer given up (closed early, or past its time) is
// left to its thread, which ends within WinINet's connect and receive time-outs and lets its
// handles go itself: a WinINet handle is never closed under a call that uses it. Redirects are
// followed here, by hand.
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <cwchar>
#include <memory>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>
#include <utility>

#include "platform/common/internet_transfer.h"
#include "platform/win32/wide_text.h"

// After the platform headers: INTERNET_* are WinINet's from here on.
#include <windows.h>
#include <wininet.h>

namespace platform::common {

namespace {

using Clock = std::chrono::steady_clock;

// Like a browser's: an unreachable server or one that stops sending is given up. WinINet is
// told so, and the caller's wait holds to the stall bound itself as well: Wine's WinINet lets
// an unanswered proxy tunnel or request wait for ever.
constexpr ::DWORD kConnectTimeoutMs = 10000;
constexpr ::DWORD kStallTimeoutMs = 10000;
constexpr auto kStallBound = std::chrono::milliseconds(kStallTimeoutMs);
// The fetching thread reads ahead of the caller by at most this much.
constexpr std::size_t kReadAhead = 256 * 1024;
constexpr std::size_t kReceivePiece = 16 * 1024;
constexpr int kMaxRedirects = 10;

// What a fetching thread and the caller share.
struct Shared {
    std::mutex m;
    std::condition_variable changed;
    std::string data;  // received; handed out from readPos on
    std::size_t readPos = 0;
    bool begun = false;      // the answer has begun
    bool ended = false;      // nothing more comes
    bool whole = false;      // ended with the whole body
    bool abandoned = false;  // the caller is gone: stop at the next chance
    // When the transfer last moved on (began, took bytes, or was let go on after the caller
    // fell behind).
    Clock::time_point lastProgress = Clock::now();
};

bool StartsWithNoCase(const std::wstring& text, const wchar_t* prefix) {
    const std::size_t n = std::wcslen(prefix);
    return text.size() >= n && _wcsnicmp(text.c_str(), prefix, n) == 0;
}

// The thread's side ------------------------------------------------------------------------

void End(Shared& t, bool whole) {
    const std::lock_guard<std::mutex> lock(t.m);
    t.ended = true;
    t.whole = whole;
    t.changed.notify_all();
}

// A number from the answer's head; `missing` when it has none.
std::uint64_t HeadNumber(::HINTERNET url, ::DWORD field, std::uint64_t missing) {
    wchar_t text[32] = {};
    ::DWORD size = sizeof text - sizeof(wchar_t);
    if (!HttpQueryInfoW(url, field, text, &size, nullptr) || text[0] < L'0' || text[0] > L'9') {
        return missing;
    }
    return std::wcstoull(text, nullptr, 10);
}

// Where a redirect answer sends the client, as a whole URL; empty when it names nothing.
std::wstring RedirectTarget(::HINTERNET url, const std::wstring& from) {
    std::wstring location(2048, L'\0');
    ::DWORD size = static_cast<::DWORD>(location.size() * sizeof(wchar_t));
    if (!HttpQueryInfoW(url, HTTP_QUERY_LOCATION, location.data(), &size, nullptr)) {
        return {};
    }
    location.resize(size / sizeof(wchar_t));
    std::wstring combined(4096, L'\0');
    ::DWORD length = static_cast<::DWORD>(combined.size());
    if (!InternetCombineUrlW(from.c_str(), location.c_str(), combined.data(), &length, 0)) {
        return {};
    }
    combined.resize(length);
    return combined;
}

// Opens the URL, following redirects by hand: never from https down to plain http, which would
// undo the server's authentication. Null when there is no answer to read.
::HINTERNET OpenFollowing(::HINTERNET session, std::wstring url, const std::wstring& headers,
                          ::DWORD flags) {
    const bool secure = StartsWithNoCase(url, L"https://");
    for (int hop = 0; hop <= kMaxRedirects; ++hop) {
        ::HINTERNET answer =
            InternetOpenUrlW(session, url.c_str(), headers.empty() ? nullptr : headers.c_str(),
                             headers.empty() ? 0 : static_cast<::DWORD>(-1), flags, 0);
        if (answer == nullptr) {
            return nullptr;
        }
        // A connection closed before any answer is no answer, whatever WinINet makes of it.
        const std::uint64_t status = HeadNumber(answer, HTTP_QUERY_STATUS_CODE, 0);
        if (status == 0) {
            ::InternetCloseHandle(answer);
            return nullptr;
        }
        const bool redirect =
            status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
        if (!redirect) {
            return answer;
        }
        url = RedirectTarget(answer, url);
        ::InternetCloseHandle(answer);
        const bool allowed =
            StartsWithNoCase(url, L"https://") || (!secure && StartsWithNoCase(url, L"http://"));
        if (!allowed) {
            return nullptr;
        }
    }
    return nullptr;
}

// Fetches the URL into the transfer, on a thread of its own.
void Fetch(std::shared_ptr<Shared> t, std::wstring agent, bool direct, std::wstring url,
           std::wstring headers, bool reload) {
    ::HINTERNET session = InternetOpenW(
        agent.c_str(), direct ? INTERNET_OPEN_TYPE_DIRECT : INTERNET_OPEN_TYPE_PRECONFIG, nullptr,
        nullptr, 0);
    if (session == nullptr) {
        End(*t, false);
        return;
    }
    for (const ::DWORD option : {INTERNET_OPTION_CONNECT_TIMEOUT, INTERNET_OPTION_SEND_TIMEOUT,
                                 INTERNET_OPTION_RECEIVE_TIMEOUT}) {
        ::DWORD ms =
            option == INTERNET_OPTION_CONNECT_TIMEOUT ? kConnectTimeoutMs : kStallTimeoutMs;
        InternetSetOptionW(session, option, &ms, sizeof ms);
    }
    ::DWORD flags = INTERNET_FLAG_NO_AUTO_REDIRECT | INTERNET_FLAG_NO_UI |
                    INTERNET_FLAG_NO_COOKIES | INTERNET_FLAG_NO_CACHE_WRITE;
    if (reload) {
        flags |= INTERNET_FLAG_RELOAD | INTERNET_FLAG_PRAGMA_NOCACHE;
        headers = L"Cache-Control: no-cache\r\n" + headers;
    }
    ::HINTERNET answer = OpenFollowing(session, url, headers, flags);
    if (answer == nullptr) {
        End(*t, false);
        ::InternetCloseHandle(session);
        return;
    }
    {
        const std::lock_guard<std::mutex> lock(t->m);
        t->begun = true;
        t->lastProgress = Clock::now();
        t->changed.notify_all();
    }
    // A body that ends before the length its head announced was broken off.
    const std::uint64_t announced = HeadNumber(answer, HTTP_QUERY_CONTENT_LENGTH, UINT64_MAX);
    std::uint64_t received = 0;
    std::string piece(kReceivePiece, '\0');
    bool whole = false;
    for (;;) {
        {
            std::unique_lock<std::mutex> lock(t->m);
            t->changed.wait(
                lock, [&] { return t->abandoned || t->data.size() - t->readPos < kReadAhead; });
            if (t->abandoned) {
                break;
            }
            t->lastProgress = Clock::now();
        }
        // Only what has arrived is asked for, so a read returns as soon as anything comes.
        ::DWORD available = 0;
        if (!InternetQueryDataAvailable(answer, &available, 0, 0)) {
            break;
        }
        if (available == 0) {
            whole = announced == UINT64_MAX || received == announced;
            break;
        }
        ::DWORD got = 0;
        const ::DWORD wanted = std::min<::DWORD>(available, kReceivePiece);
        if (!::InternetReadFile(answer, piece.data(), wanted, &got)) {
            break;
        }
        if (got == 0) {
            whole = announced == UINT64_MAX || received == announced;
            break;
        }
        received += got;
        const std::lock_guard<std::mutex> lock(t->m);
        if (t->readPos > kReadAhead) {
            t->data.erase(0, t->readPos);
            t->readPos = 0;
        }
        t->data.append(piece.data(), got);
        t->lastProgress = Clock::now();
        t->changed.notify_all();
    }
    End(*t, whole);
    ::InternetCloseHandle(answer);
    ::InternetCloseHandle(session);
}

// The caller's side ------------------------------------------------------------------------

class WinInetTransfer final : public Transfer {
  public:
    WinInetTransfer(std::shared_ptr<Shared> shared, Clock::time_point deadline)
        : t_(std::move(shared)), deadline_(deadline) {}

    ~WinInetTransfer() override {
        // The thread lets its own handles go when it sees this.
        const std::lock_guard<std::mutex> lock(t_->m);
        t_->abandoned = true;
        t_->changed.notify_all();
    }

    // Past the request's time, or with no progress for the stall bound, the transfer ends like
    // a broken-off one.
    bool Wait(bool forBody, Clock::time_point until) override {
        Shared& t = *t_;
        const auto ready = [&] {
            return t.ended || (forBody ? t.readPos < t.data.size() : t.begun);
        };
        std::unique_lock<std::mutex> lock(t.m);
        const auto giveUp = std::min(deadline_, t.lastProgress + kStallBound);
        if (t.changed.wait_until(lock, std::min(giveUp, until), ready)) {
            return true;
        }
        if (Clock::now() >= std::min(deadline_, t.lastProgress + kStallBound)) {
            t.ended = true;
            t.whole = false;
            t.abandoned = true;
            t.changed.notify_all();
            return true;
        }
        return false;
    }

    bool Begun() override {
        const std::lock_guard<std::mutex> lock(t_->m);
        return t_->begun && !t_->abandoned;
    }

    std::size_t Take(char* out, std::size_t count) override {
        const std::lock_guard<std::mutex> lock(t_->m);
        const std::size_t n = std::min(count, t_->data.size() - t_->readPos);
        std::memcpy(out, t_->data.data() + t_->readPos, n);
        t_->readPos += n;
        t_->changed.notify_all();
        return n;
    }

    bool Whole() override {
        const std::lock_guard<std::mutex> lock(t_->m);
        return t_->whole;
    }

  private:
    std::shared_ptr<Shared> t_;
    Clock::time_point deadline_;
};

}  // namespace

std::unique_ptr<Transfer> StartTransfer(const TransferRequest& request) {
    auto shared = std::make_shared<Shared>();
    const Clock::time_point deadline =
        request.totalTimeoutMs > 0
            ? Clock::now() + std::chrono::milliseconds(request.totalTimeoutMs)
            : Clock::time_point::max();
    try {
        std::thread(Fetch, shared, win32::Widen(request.agent), request.direct,
                    win32::Widen(request.url), win32::Widen(request.headers), request.reload)
            .detach();
    } catch (const std::system_error&) {
        return nullptr;
    }
    return std::make_unique<WinInetTransfer>(std::move(shared), deadline);
}

bool HostHasDrivelessPaths() {
    return false;
}

}  // namespace platform::common

namespace platform {

// WinINet's cache is never written by these calls (INTERNET_FLAG_NO_CACHE_WRITE), but a copy
// another program cached under the URL is removed all the same.
bool DeleteUrlCacheEntryA(const char* url) {
    return url != nullptr && DeleteUrlCacheEntryW(win32::Widen(url).c_str()) != FALSE;
}

}  // namespace platform
