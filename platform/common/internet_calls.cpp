// The Internet calls, the same on both hosts, over the backend's transport
// (internet_transfer.h): sessions and requests as handles of ours, the session's options, the
// session's callback run while a call waits, file:// URLs read here by hand, and the reads that
// fill the caller's buffer. Compiled into each backend's network library, beside its
// transport.
#include <chrono>
#include <cstring>
#include <memory>
#include <string>
#include <unordered_set>
#include <utility>

#include "platform/common/file_url_path.h"
#include "platform/common/internet_transfer.h"
#include "platform/common/live_handles.h"
#include "platform/common/names_without_case.h"
#include "platform/file_io.h"
#include "platform/internet.h"

namespace platform {

namespace {

using common::Transfer;

// While a call waits for the server it returns to the session's callback this often, so a
// window served by that callback answers between bytes, however slowly they come.
constexpr auto kWaitSlice = std::chrono::milliseconds(20);

struct Request;

struct Session {
    std::string agent;
    bool direct = false;       // no proxy at all
    DWORD totalTimeoutMs = 0;  // 0: none
    INTERNET_STATUS_CALLBACK callback = nullptr;
    std::unordered_set<Request*> requests;
};

struct Request {
    Session* session = nullptr;
    std::unique_ptr<Transfer> transfer;  // http and https
    std::unique_ptr<InputFile> file;     // file
};

// The handles given out, looked up before every use. A program may close a handle from
// another thread than the one its callback runs on, so the sets keep their own lock.
common::LiveHandles<Session>& LiveSessions() {
    static common::LiveHandles<Session> live;
    return live;
}

common::LiveHandles<Request>& LiveRequests() {
    static common::LiveHandles<Request> live;
    return live;
}

// Waits, the session's callback running every few milliseconds, until the request has bytes
// to hand out (or, with forBody false, has begun) or has ended.
void WaitFor(Request& r, bool forBody) {
    while (!r.transfer->Wait(forBody, std::chrono::steady_clock::now() + kWaitSlice)) {
        if (r.session->callback != nullptr) {
            r.session->callback(&r, 0, INTERNET_STATUS_RECEIVING_RESPONSE, nullptr, 0);
        }
    }
}

Request* NewRequest(Session* session) {
    auto* r = new Request;
    r->session = session;
    session->requests.insert(r);
    LiveRequests().Add(r);
    return r;
}

// Frees a request taken out of the live set already; its transfer, if not ended, is given up.
void FreeRequest(Request* r) {
    r->session->requests.erase(r);
    delete r;
}

// Frees a session taken out of the live set already, with the requests still open in it.
void FreeSession(Session* s) {
    while (!s->requests.empty()) {
        FreeRequest(LiveRequests().Take(*s->requests.begin()));
    }
    delete s;
}

HINTERNET OpenFileUrl(Session* session, const std::string& url) {
    auto file = std::make_unique<InputFile>();
    const std::string path = common::FileUrlPath(url, common::HostHasDrivelessPaths());
    if (path.empty() || !file->Open(path)) {
        return nullptr;
    }
    Request* r = NewRequest(session);
    r->file = std::move(file);
    return r;
}

HINTERNET OpenHttpUrl(Session* session, const std::string& url, const std::string& headers,
                      DWORD flags) {
    common::TransferRequest request;
    request.url = url;
    request.agent = session->agent;
    request.headers = headers;
    request.direct = session->direct;
    request.reload = (flags & INTERNET_FLAG_RELOAD) != 0;
    request.totalTimeoutMs = session->totalTimeoutMs;
    std::unique_ptr<Transfer> transfer = common::StartTransfer(request);
    if (!transfer) {
        return nullptr;
    }
    Request* r = NewRequest(session);
    r->transfer = std::move(transfer);
    // The handle exists once the server has begun to answer.
    WaitFor(*r, false);
    if (!r->transfer->Begun()) {
        FreeRequest(LiveRequests().Take(r));
        return nullptr;
    }
    return r;
}

bool ReadFromFile(InputFile& file, char* out, DWORD bytesToRead, DWORD* bytesRead) {
    std::size_t done = 0;
    while (done < bytesToRead) {
        const std::size_t n = file.Read(out + done, bytesToRead - done);
        if (n == 0) {
            break;
        }
        done += n;
    }
    *bytesRead = static_cast<DWORD>(done);
    return done > 0 || !file.Failed();
}

}  // namespace

HINTERNET InternetOpenA(const char* agent, DWORD accessType, const char* /*proxy*/,
                        const char* /*proxyBypass*/, DWORD /*flags*/) {
    if (accessType != INTERNET_OPEN_TYPE_PRECONFIG && accessType != INTERNET_OPEN_TYPE_DIRECT) {
        return nullptr;  // a named proxy is not offered
    }
    auto* s = new Session;
    s->agent = agent != nullptr ? agent : "";
    s->direct = accessType == INTERNET_OPEN_TYPE_DIRECT;
    LiveSessions().Add(s);
    return s;
}

bool InternetSetOptionA(HINTERNET internet, DWORD option, void* buffer, DWORD bufferLength) {
    Session* session = LiveSessions().Find(internet);
    if (session == nullptr || option != INTERNET_OPTION_TOTAL_TIMEOUT || buffer == nullptr ||
        bufferLength != sizeof(DWORD)) {
        return false;
    }
    DWORD ms = 0;
    std::memcpy(&ms, buffer, sizeof ms);
    session->totalTimeoutMs = ms;
    return true;
}

INTERNET_STATUS_CALLBACK InternetSetStatusCallbackA(HINTERNET internet,
                                                    INTERNET_STATUS_CALLBACK callback) {
    Session* session = LiveSessions().Find(internet);
    if (session == nullptr) {
        return nullptr;
    }
    return std::exchange(session->callback, callback);
}

HINTERNET InternetOpenUrlA(HINTERNET internet, const char* url, const char* headers,
                           DWORD headersLength, DWORD flags, std::uintptr_t /*context*/) {
    Session* session = LiveSessions().Find(internet);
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
    if (common::StartsWithName(address, "file://")) {
        return OpenFileUrl(session, address);
    }
    if (common::StartsWithName(address, "http://") || common::StartsWithName(address, "https://")) {
        return OpenHttpUrl(session, address, extra, flags);
    }
    return nullptr;
}

bool InternetReadFile(HINTERNET file, void* buffer, DWORD bytesToRead, DWORD* bytesRead) {
    if (bytesRead != nullptr) {
        *bytesRead = 0;
    }
    Request* r = LiveRequests().Find(file);
    if (r == nullptr || bytesRead == nullptr || (buffer == nullptr && bytesToRead > 0)) {
        return false;
    }
    auto* out = static_cast<char*>(buffer);
    if (r->file) {
        return ReadFromFile(*r->file, out, bytesToRead, bytesRead);
    }
    // Like the system's own synchronous reads, the buffer is filled completely unless the
    // body ends first.
    std::size_t done = 0;
    while (done < bytesToRead) {
        WaitFor(*r, true);
        const std::size_t n = r->transfer->Take(out + done, bytesToRead - done);
        if (n == 0) {
            break;
        }
        done += n;
    }
    *bytesRead = static_cast<DWORD>(done);
    return done > 0 || r->transfer->Whole();
}

bool InternetCloseHandle(HINTERNET handle) {
    if (Request* r = LiveRequests().Take(handle)) {
        FreeRequest(r);
        return true;
    }
    if (Session* s = LiveSessions().Take(handle)) {
        FreeSession(s);
        return true;
    }
    return false;
}

}  // namespace platform
