// The Internet calls over WinINet. Each URL is fetched by a thread of its own, through its own
// WinINet session, into a small buffer; the caller's thread only waits for that buffer, a few
// milliseconds at a time with the session's callback between, so the window keeps answering
// and the whole request's time limit holds however the server behaves. A request given up
// (closed early, or past its time) is left to its thread, which ends within WinINet's connect
// and receive time-outs and lets its handles go itself: a WinINet handle is never closed
// under a call that uses it. file:// URLs, which WinINet refuses, are read here by hand. Every
// handle given out is one of ours, never WinINet's.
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
#include <unordered_set>
#include <utility>

#include "platform/common/live_handles.h"
#include "platform/internet.h"
#include "platform/win32/internet_file_url.h"
#include "platform/win32/wide_text.h"

// After the platform headers: INTERNET_* are WinINet's from here on.
#include <windows.h>
#include <wininet.h>

namespace platform {

namespace {

using Clock = std::chrono::steady_clock;

// While a call waits for the server it returns to the session's callback this often.
constexpr auto kWaitSlice = std::chrono::milliseconds(20);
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

struct Request;

struct Session {
    std::wstring agent;
    bool direct = false;  // no proxy at all
    ::DWORD totalMs = 0;  // 0: no limit
    INTERNET_STATUS_CALLBACK callback = nullptr;
    std::unordered_set<Request*> requests;
};

// What a fetching thread and the caller share.
struct Transfer {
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

struct Request {
    Session* session = nullptr;
    // http and https
    std::shared_ptr<Transfer> transfer;
    Clock::time_point deadline = Clock::time_point::max();
    // file
    HANDLE file = INVALID_HANDLE_VALUE;
    bool fileFailed = false;
};

common::LiveHandles<Session>& LiveSessions() {
    static common::LiveHandles<Session> live;
    return live;
}

common::LiveHandles<Request>& LiveRequests() {
    static common::LiveHandles<Request> live;
    return live;
}

bool StartsWithNoCase(const std::wstring& text, const wchar_t* prefix) {
    const std::size_t n = std::wcslen(prefix);
    return text.size() >= n && _wcsnicmp(text.c_str(), prefix, n) == 0;
}

// The thread's side ------------------------------------------------------------------------

void End(Transfer& t, bool whole) {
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
void Fetch(std::shared_ptr<Transfer> t, std::wstring agent, bool direct, std::wstring url,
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

// Waits, the session's callback running every few milliseconds, until the request has bytes
// to hand out (or, with forBody false, has begun), has ended, is past its time or has not
// moved on for the stall bound.
void WaitFor(Request& r, bool forBody) {
    Transfer& t = *r.transfer;
    const auto ready = [&] { return t.ended || (forBody ? t.readPos < t.data.size() : t.begun); };
    for (;;) {
        {
            std::unique_lock<std::mutex> lock(t.m);
            const auto giveUp = std::min(r.deadline, t.lastProgress + kStallBound);
            if (t.changed.wait_until(lock, std::min(giveUp, Clock::now() + kWaitSlice), ready)) {
                return;
            }
            if (Clock::now() >= std::min(r.deadline, t.lastProgress + kStallBound)) {
                // Ends like a broken-off transfer.
                t.ended = true;
                t.whole = false;
                t.abandoned = true;
                t.changed.notify_all();
                return;
            }
        }
        if (r.session->callback != nullptr) {
            r.session->callback(&r, 0, 40 /* INTERNET_STATUS_RECEIVING_RESPONSE */, nullptr, 0);
        }
    }
}

// Frees a request taken out of the live set already.
void FreeRequest(Request* r) {
    if (r->transfer) {
        // The thread lets its own handles go when it sees this.
        const std::lock_guard<std::mutex> lock(r->transfer->m);
        r->transfer->abandoned = true;
        r->transfer->changed.notify_all();
    }
    if (r->file != INVALID_HANDLE_VALUE) {
        CloseHandle(r->file);
    }
    r->session->requests.erase(r);
    delete r;
}

void FreeSession(Session* s) {
    while (!s->requests.empty()) {
        FreeRequest(LiveRequests().Take(*s->requests.begin()));
    }
    delete s;
}

Request* NewRequest(Session* session) {
    auto* r = new Request;
    r->session = session;
    session->requests.insert(r);
    LiveRequests().Add(r);
    return r;
}

// Only a regular file is read: a folder or a device behind a URL opens nothing.
HINTERNET OpenFileUrl(Session* session, const std::string& url) {
    const std::wstring path = win32::FileUrlPath(url);
    if (path.empty()) {
        return nullptr;
    }
    const HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return nullptr;
    }
    BY_HANDLE_FILE_INFORMATION info{};
    if (GetFileType(file) != FILE_TYPE_DISK || !GetFileInformationByHandle(file, &info) ||
        (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        CloseHandle(file);
        return nullptr;
    }
    Request* r = NewRequest(session);
    r->file = file;
    return r;
}

HINTERNET OpenHttpUrl(Session* session, const std::string& url, const std::string& headers,
                      DWORD flags) {
    Request* r = NewRequest(session);
    r->transfer = std::make_shared<Transfer>();
    if (session->totalMs > 0) {
        r->deadline = Clock::now() + std::chrono::milliseconds(session->totalMs);
    }
    try {
        std::thread(Fetch, r->transfer, session->agent, session->direct, win32::Widen(url),
                    win32::Widen(headers), (flags & 0x80000000u) != 0 /* INTERNET_FLAG_RELOAD */)
            .detach();
    } catch (const std::system_error&) {
        FreeRequest(LiveRequests().Take(r));
        return nullptr;
    }
    // The handle exists once the server has begun to answer.
    WaitFor(*r, false);
    bool begun = false;
    {
        const std::lock_guard<std::mutex> lock(r->transfer->m);
        begun = r->transfer->begun && !r->transfer->abandoned;
    }
    if (!begun) {
        FreeRequest(LiveRequests().Take(r));
        return nullptr;
    }
    return r;
}

bool ReadFromFile(Request& r, char* out, DWORD bytesToRead, DWORD* bytesRead) {
    DWORD done = 0;
    while (done < bytesToRead) {
        ::DWORD got = 0;
        if (!ReadFile(r.file, out + done, bytesToRead - done, &got, nullptr)) {
            r.fileFailed = true;
            break;
        }
        if (got == 0) {
            break;
        }
        done += got;
    }
    *bytesRead = done;
    return done > 0 || !r.fileFailed;
}

}  // namespace

HINTERNET InternetOpenA(const char* agent, DWORD accessType, const char* /*proxy*/,
                        const char* /*proxyBypass*/, DWORD /*flags*/) {
    // INTERNET_OPEN_TYPE_PRECONFIG (0) or INTERNET_OPEN_TYPE_DIRECT (1): a named proxy is not
    // offered.
    if (accessType != 0 && accessType != 1) {
        return nullptr;
    }
    auto* s = new Session;
    s->agent = agent != nullptr ? win32::Widen(agent) : std::wstring();
    s->direct = accessType == 1;
    LiveSessions().Add(s);
    return s;
}

bool InternetSetOptionA(HINTERNET internet, DWORD option, void* buffer, DWORD bufferLength) {
    auto* session = LiveSessions().Find(internet);
    if (session == nullptr || option != INTERNET_OPTION_TOTAL_TIMEOUT || buffer == nullptr ||
        bufferLength != sizeof(DWORD)) {
        return false;
    }
    DWORD ms = 0;
    std::memcpy(&ms, buffer, sizeof ms);
    session->totalMs = ms;
    return true;
}

INTERNET_STATUS_CALLBACK InternetSetStatusCallbackA(HINTERNET internet,
                                                    INTERNET_STATUS_CALLBACK callback) {
    auto* session = LiveSessions().Find(internet);
    if (session == nullptr) {
        return nullptr;
    }
    return std::exchange(session->callback, callback);
}

HINTERNET InternetOpenUrlA(HINTERNET internet, const char* url, const char* headers,
                           DWORD headersLength, DWORD flags, std::uintptr_t /*context*/) {
    auto* session = LiveSessions().Find(internet);
    if (session == nullptr || url == nullptr) {
        return nullptr;
    }
    const std::string address = url;
    std::string extra;
    if (headers != nullptr) {
        extra = headersLength == 0xFFFFFFFFu || headersLength == 0
                    ? std::string(headers)
                    : std::string(headers, strnlen(headers, headersLength));
    }
    const std::wstring wide = win32::Widen(address);
    if (StartsWithNoCase(wide, L"file://")) {
        return OpenFileUrl(session, address);
    }
    if (StartsWithNoCase(wide, L"http://") || StartsWithNoCase(wide, L"https://")) {
        return OpenHttpUrl(session, address, extra, flags);
    }
    return nullptr;
}

bool InternetReadFile(HINTERNET file, void* buffer, DWORD bytesToRead, DWORD* bytesRead) {
    if (bytesRead != nullptr) {
        *bytesRead = 0;
    }
    auto* r = LiveRequests().Find(file);
    if (r == nullptr || bytesRead == nullptr || (buffer == nullptr && bytesToRead > 0)) {
        return false;
    }
    auto* out = static_cast<char*>(buffer);
    if (!r->transfer) {
        return ReadFromFile(*r, out, bytesToRead, bytesRead);
    }
    // Like WinINet's own synchronous reads, the buffer is filled completely unless the body
    // ends first.
    Transfer& t = *r->transfer;
    std::size_t done = 0;
    bool whole = false;
    while (done < bytesToRead) {
        WaitFor(*r, true);
        const std::lock_guard<std::mutex> lock(t.m);
        const std::size_t n = std::min<std::size_t>(bytesToRead - done, t.data.size() - t.readPos);
        if (n == 0) {
            whole = t.whole;
            break;
        }
        std::memcpy(out + done, t.data.data() + t.readPos, n);
        t.readPos += n;
        done += n;
        t.changed.notify_all();
    }
    *bytesRead = static_cast<DWORD>(done);
    return done > 0 || whole;
}

bool InternetCloseHandle(HINTERNET handle) {
    if (auto* r = LiveRequests().Take(handle)) {
        FreeRequest(r);
        return true;
    }
    if (auto* s = LiveSessions().Take(handle)) {
        FreeSession(s);
        return true;
    }
    return false;
}

// WinINet's cache is never written by these calls (INTERNET_FLAG_NO_CACHE_WRITE), but a copy
// another program cached under the URL is removed all the same.
bool DeleteUrlCacheEntryA(const char* url) {
    return url != nullptr && DeleteUrlCacheEntryW(win32::Widen(url).c_str()) != FALSE;
}

}  // namespace platform
