// The Internet calls. http and https go through the network helper velorinmenu-net, a
// separate executable beside the program that alone links libcurl: the menu never loads curl
// or the TLS stack, and what they take is given back when the helper ends (it does when idle).
// The helper streams each answer over a local socket; a reader waits for it with the window's
// events running (the session's callback) and takes the body block by block.
#include "platform/internet.h"

#include <poll.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <unordered_set>
#include <utility>

#include "platform/common/live_handles.h"
#include "platform/common/percent_decode.h"
#include "platform/file_io.h"
#include "platform/linux/net/net_protocol.h"
#include "platform/linux/own_executable.h"
#include "platform/paths.h"

namespace platform {

namespace {

namespace protocol = net_protocol;

// While a call waits for the server it returns to the session's callback this often, so a
// window served by that callback answers between bytes, however slowly they come.
constexpr int kWaitSliceMs = 20;
// A helper idle for longer than this is not used again: it ends by itself after 10 s, and a
// request must not race its end.
constexpr auto kHelperReuse = std::chrono::seconds(5);
// What the helper's requests depend on besides their own fields: a change starts a new helper.
const char* const kHelperEnvironment[] = {
    "http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY",   "all_proxy",
    "ALL_PROXY",  "no_proxy",   "NO_PROXY",    "SSL_CERT_FILE", "SSL_CERT_DIR",
};

struct Request;

struct Session {
    std::string agent;
    bool direct = false;      // no proxy at all
    long totalTimeoutMs = 0;  // 0: none
    INTERNET_STATUS_CALLBACK callback = nullptr;
    std::unordered_set<Request*> requests;
};

struct Request {
    Session* session = nullptr;
    // http and https, through the helper
    std::uint32_t id = 0;
    std::string data;  // received, not yet handed out
    std::size_t readPos = 0;
    bool begun = false;
    bool ended = false;  // no more frames come
    bool whole = false;  // ended with the whole body
    // file
    std::unique_ptr<InputFile> file;
};

// The running helper: its end of the socket and what came from it not yet taken apart.
struct Helper {
    int socket = -1;
    std::string environment;
    std::chrono::steady_clock::time_point lastUse;
    std::string input;
    std::uint32_t nextId = 1;
};

Helper& TheHelper() {
    static Helper helper;
    return helper;
}

// The handles given out. The session's callback and the caller may be on different threads
// in a program of the caller's making, so every look-up goes through the sets' lock.
common::LiveHandles<Session>& LiveSessions() {
    static common::LiveHandles<Session> live;
    return live;
}

common::LiveHandles<Request>& LiveRequests() {
    static common::LiveHandles<Request> live;
    return live;
}

bool StartsWithNoCase(const std::string& text, const char* prefix) {
    const std::size_t n = std::strlen(prefix);
    if (text.size() < n) {
        return false;
    }
    for (std::size_t i = 0; i < n; ++i) {
        if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i]) {
            return false;
        }
    }
    return true;
}

bool HasDriveLetter(const std::string& path) {
    return path.size() >= 2 && std::isalpha(static_cast<unsigned char>(path[0])) && path[1] == ':';
}

// The program's path form of a file URL: "file:///home/u/x%20y" (host form, encoded),
// "file:///C:/dir/x" and the program's own "file://f:\dir\x" (drive letters).
std::string FileUrlToPath(const std::string& url) {
    std::string rest = url.substr(7);
    if (StartsWithNoCase(rest, "localhost/")) {
        rest.erase(0, 9);
    }
    if (HasDriveLetter(rest)) {
        return rest;  // written as a path already, backslashes and all
    }
    rest = common::PercentDecode(rest);
    if (rest.size() >= 3 && rest[0] == '/' && HasDriveLetter(rest.substr(1))) {
        rest.erase(0, 1);
        std::replace(rest.begin(), rest.end(), '/', '\\');
        return rest;
    }
    if (rest.empty() || rest[0] != '/') {
        return {};  // another host's files are out of reach
    }
    return ToModulePath(rest);
}

Request* LiveRequest(std::uint32_t id) {
    Request* found = nullptr;
    LiveRequests().ForEach([&](Request& r) {
        if (r.id == id) {
            found = &r;
        }
    });
    return found;
}

std::string EnvironmentNow() {
    std::string values;
    for (const char* name : kHelperEnvironment) {
        const char* value = std::getenv(name);
        values += std::string(name) + "=" + (value != nullptr ? value : "") + "\n";
    }
    return values;
}

// Closing our end ends the helper and whatever it was fetching; requests still waiting on it
// end broken off.
void RetireHelper() {
    Helper& h = TheHelper();
    if (h.socket >= 0) {
        close(h.socket);
        h.socket = -1;
    }
    h.input.clear();
    LiveRequests().ForEach([](Request& r) {
        if (!r.file) {
            r.ended = true;
        }
    });
}

// Starts the helper beside the executable on one end of a socket pair. posix_spawn, not fork:
// this process has the toolkit's threads, and a forked copy could hang on a lock one of them
// held. The helper detaches itself (its first process ends at once and is waited for here),
// so nobody need wait for it later. False when it is missing: no http then, quietly.
bool StartHelper() {
    Helper& h = TheHelper();
    const std::string self = linux_detail::OwnExecutablePath();
    const std::size_t slash = self.rfind('/');
    if (slash == std::string::npos) {
        return false;
    }
    const std::string path = self.substr(0, slash + 1) + protocol::HelperName;
    if (access(path.c_str(), X_OK) != 0) {
        return false;
    }
    int ends[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) {
        return false;
    }
    char* const argv[] = {const_cast<char*>(path.c_str()), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, ends[1], 0);
    posix_spawn_file_actions_adddup2(&actions, ends[1], 1);
    pid_t child = -1;
    const int failed = posix_spawn(&child, path.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    close(ends[1]);
    if (failed != 0) {
        close(ends[0]);
        return false;
    }
    while (waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
    }
    h.socket = ends[0];
    h.environment = EnvironmentNow();
    h.lastUse = std::chrono::steady_clock::now();
    return true;
}

bool EnsureHelper() {
    Helper& h = TheHelper();
    if (h.socket >= 0 && (h.environment != EnvironmentNow() ||
                          std::chrono::steady_clock::now() - h.lastUse > kHelperReuse)) {
        RetireHelper();
    }
    return h.socket >= 0 || StartHelper();
}

void TakeFrame(std::uint32_t id, protocol::Kind kind, const char* bytes, std::size_t length) {
    Request* r = LiveRequest(id);
    if (r == nullptr) {
        return;  // for a request given up already
    }
    switch (kind) {
        case protocol::Begun:
            r->begun = true;
            break;
        case protocol::Failed:
            r->ended = true;
            break;
        case protocol::Data:
            if (r->readPos == r->data.size()) {
                r->data.clear();
                r->readPos = 0;
            }
            r->data.append(bytes, length);
            break;
        case protocol::End:
            r->ended = true;
            r->whole = length == 1 && bytes[0] == 1;
            break;
    }
}

// Takes what the helper sent within waitMs; its end or a broken frame retires it.
void ReceiveFromHelper(int waitMs) {
    Helper& h = TheHelper();
    pollfd p{h.socket, POLLIN, 0};
    if (poll(&p, 1, waitMs) <= 0) {
        return;
    }
    char buffer[64 * 1024];
    const ssize_t n = recv(h.socket, buffer, sizeof buffer, MSG_DONTWAIT);
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) {
        return;
    }
    if (n <= 0) {
        RetireHelper();
        return;
    }
    h.lastUse = std::chrono::steady_clock::now();
    h.input.append(buffer, static_cast<std::size_t>(n));
    std::size_t at = 0;
    while (h.input.size() - at >= protocol::FrameHeadSize) {
        const std::uint32_t id = protocol::GetNumber(h.input.data() + at);
        const auto kind = static_cast<protocol::Kind>(h.input[at + 4]);
        const std::uint32_t length = protocol::GetNumber(h.input.data() + at + 5);
        if (kind < protocol::Begun || kind > protocol::End) {
            RetireHelper();
            return;
        }
        if (h.input.size() - at - protocol::FrameHeadSize < length) {
            break;
        }
        TakeFrame(id, kind, h.input.data() + at + protocol::FrameHeadSize, length);
        at += protocol::FrameHeadSize + length;
    }
    h.input.erase(0, at);
}

// Waits, the session's callback running every few milliseconds, until the request has bytes
// to hand out (or, with forBody false, has begun) or has ended.
void WaitFor(Request& r, bool forBody) {
    const auto ready = [&] { return r.ended || (forBody ? r.readPos < r.data.size() : r.begun); };
    while (!ready()) {
        if (TheHelper().socket < 0) {
            r.ended = true;
            break;
        }
        ReceiveFromHelper(kWaitSliceMs);
        if (!ready() && r.session->callback != nullptr) {
            r.session->callback(&r, 0, INTERNET_STATUS_RECEIVING_RESPONSE, nullptr, 0);
        }
    }
}

// Frees a request taken out of the live set already.
void FreeRequest(Request* r) {
    // A transfer not yet ended is stopped with its helper; the next request starts another.
    if (!r->file && !r->ended) {
        RetireHelper();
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

HINTERNET OpenFileUrl(Session* session, const std::string& url) {
    auto file = std::make_unique<InputFile>();
    const std::string path = FileUrlToPath(url);
    if (path.empty() || !file->Open(path)) {
        return nullptr;
    }
    auto* r = new Request;
    r->session = session;
    r->file = std::move(file);
    session->requests.insert(r);
    LiveRequests().Add(r);
    return r;
}

HINTERNET OpenHttpUrl(Session* session, const std::string& url, const std::string& headers,
                      DWORD flags) {
    if (!EnsureHelper()) {
        return nullptr;
    }
    Helper& h = TheHelper();
    auto* r = new Request;
    r->session = session;
    r->id = h.nextId++;
    session->requests.insert(r);
    LiveRequests().Add(r);

    std::string message;
    protocol::PutNumber(message, r->id);
    protocol::PutText(message, url);
    protocol::PutText(message, session->agent);
    protocol::PutText(message, headers);
    protocol::PutNumber(message,
                        (session->direct ? protocol::FlagDirect : 0u) |
                            ((flags & INTERNET_FLAG_RELOAD) != 0 ? protocol::FlagReload : 0u));
    protocol::PutNumber(message, static_cast<std::uint32_t>(session->totalTimeoutMs));
    std::size_t sent = 0;
    while (sent < message.size()) {
        const ssize_t n =
            send(h.socket, message.data() + sent, message.size() - sent, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            RetireHelper();
            FreeRequest(LiveRequests().Take(r));
            return nullptr;
        }
        sent += static_cast<std::size_t>(n);
    }
    h.lastUse = std::chrono::steady_clock::now();
    // The handle exists once the server has begun to answer.
    WaitFor(*r, false);
    if (!r->begun) {
        FreeRequest(LiveRequests().Take(r));
        return nullptr;
    }
    return r;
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
    auto* session = LiveSessions().Find(internet);
    if (session == nullptr || option != INTERNET_OPTION_TOTAL_TIMEOUT || buffer == nullptr ||
        bufferLength != sizeof(DWORD)) {
        return false;
    }
    DWORD ms = 0;
    std::memcpy(&ms, buffer, sizeof ms);
    session->totalTimeoutMs = static_cast<long>(ms);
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
    if (StartsWithNoCase(address, "file://")) {
        return OpenFileUrl(session, address);
    }
    if (StartsWithNoCase(address, "http://") || StartsWithNoCase(address, "https://")) {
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
    if (r->file) {
        const std::size_t n = r->file->Read(buffer, bytesToRead);
        *bytesRead = static_cast<DWORD>(n);
        return n > 0 || !r->file->Failed();
    }
    // Like the system's own synchronous reads, the buffer is filled completely unless the
    // body ends first.
    auto* out = static_cast<char*>(buffer);
    std::size_t done = 0;
    while (done < bytesToRead) {
        WaitFor(*r, true);
        const std::size_t n =
            std::min<std::size_t>(bytesToRead - done, r->data.size() - r->readPos);
        if (n == 0) {
            break;
        }
        std::memcpy(out + done, r->data.data() + r->readPos, n);
        r->readPos += n;
        done += n;
    }
    *bytesRead = static_cast<DWORD>(done);
    return done > 0 || r->whole;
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

bool DeleteUrlCacheEntryA(const char* /*url*/) {
    return false;
}

}  // namespace platform
