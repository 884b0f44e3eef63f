// The transfers of the Internet calls on Linux. http and https go through the network helper
// velorinmenu-net, a separate executable beside the program that alone links libcurl: the
// menu never loads curl or the TLS stack, and what they take is given back when the helper
// ends (it does when idle). The helper streams each answer over a local socket as frames, and
// enforces the request's total time limit itself.
#include <poll.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <unordered_set>

#include "platform/common/internet_transfer.h"
#include "platform/internet.h"
#include "platform/linux/net/net_protocol.h"
#include "platform/linux/own_executable.h"

namespace platform::common {

namespace {

namespace protocol = net_protocol;

using Clock = std::chrono::steady_clock;

// A helper idle for longer than this is not used again: it ends by itself after 10 s, and a
// request must not race its end.
constexpr auto kHelperReuse = std::chrono::seconds(5);
// What the helper's requests depend on besides their own fields: a change starts a new helper.
const char* const kHelperEnvironment[] = {
    "http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY",   "all_proxy",
    "ALL_PROXY",  "no_proxy",   "NO_PROXY",    "SSL_CERT_FILE", "SSL_CERT_DIR",
};

class HelperTransfer;

// The running helper: its end of the socket, what came from it not yet taken apart, and the
// transfers waiting on it. Used only from within the Internet calls, on the caller's thread.
struct Helper {
    int socket = -1;
    std::string environment;
    Clock::time_point lastUse;
    std::string input;
    std::uint32_t nextId = 1;
    std::unordered_set<HelperTransfer*> transfers;
};

Helper& TheHelper() {
    static Helper helper;
    return helper;
}

void RetireHelper();
void ReceiveFromHelper(int waitMs);

class HelperTransfer final : public Transfer {
  public:
    explicit HelperTransfer(std::uint32_t id) : id_(id) { TheHelper().transfers.insert(this); }

    ~HelperTransfer() override {
        TheHelper().transfers.erase(this);
        // A transfer not yet ended is stopped with its helper; the next request starts another.
        if (!ended_) {
            RetireHelper();
        }
    }

    bool Wait(bool forBody, Clock::time_point until) override {
        if (Ready(forBody)) {
            return true;
        }
        if (TheHelper().socket < 0) {
            ended_ = true;
            return true;
        }
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(until - Clock::now());
        ReceiveFromHelper(static_cast<int>(std::max<long long>(0, left.count())));
        return Ready(forBody);
    }

    bool Begun() override { return begun_; }

    std::size_t Take(char* out, std::size_t count) override {
        const std::size_t n = std::min(count, data_.size() - readPos_);
        std::memcpy(out, data_.data() + readPos_, n);
        readPos_ += n;
        return n;
    }

    bool Whole() override { return whole_; }

    std::uint32_t Id() const { return id_; }

    void EndBrokenOff() { ended_ = true; }

    void TakeFrame(protocol::Kind kind, const char* bytes, std::size_t length) {
        switch (kind) {
            case protocol::Begun:
                begun_ = true;
                break;
            case protocol::Failed:
                ended_ = true;
                break;
            case protocol::Data:
                if (readPos_ == data_.size()) {
                    data_.clear();
                    readPos_ = 0;
                }
                data_.append(bytes, length);
                break;
            case protocol::End:
                ended_ = true;
                whole_ = length == 1 && bytes[0] == 1;
                break;
        }
    }

  private:
    bool Ready(bool forBody) const {
        return ended_ || (forBody ? readPos_ < data_.size() : begun_);
    }

    std::uint32_t id_;
    std::string data_;  // received, not yet handed out
    std::size_t readPos_ = 0;
    bool begun_ = false;
    bool ended_ = false;  // no more frames come
    bool whole_ = false;  // ended with the whole body
};

std::string EnvironmentNow() {
    std::string values;
    for (const char* name : kHelperEnvironment) {
        const char* value = std::getenv(name);
        values += std::string(name) + "=" + (value != nullptr ? value : "") + "\n";
    }
    return values;
}

// Closing our end ends the helper and whatever it was fetching; transfers still waiting on it
// end broken off.
void RetireHelper() {
    Helper& h = TheHelper();
    if (h.socket >= 0) {
        close(h.socket);
        h.socket = -1;
    }
    h.input.clear();
    for (HelperTransfer* t : h.transfers) {
        t->EndBrokenOff();
    }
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
    h.lastUse = Clock::now();
    return true;
}

bool EnsureHelper() {
    Helper& h = TheHelper();
    if (h.socket >= 0 &&
        (h.environment != EnvironmentNow() || Clock::now() - h.lastUse > kHelperReuse)) {
        RetireHelper();
    }
    return h.socket >= 0 || StartHelper();
}

void TakeFrame(std::uint32_t id, protocol::Kind kind, const char* bytes, std::size_t length) {
    for (HelperTransfer* t : TheHelper().transfers) {
        if (t->Id() == id) {
            t->TakeFrame(kind, bytes, length);
            return;
        }
    }
    // for a transfer given up already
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
    h.lastUse = Clock::now();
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

bool Send(const std::string& message) {
    Helper& h = TheHelper();
    std::size_t sent = 0;
    while (sent < message.size()) {
        const ssize_t n =
            send(h.socket, message.data() + sent, message.size() - sent, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return false;
        }
        sent += static_cast<std::size_t>(n);
    }
    h.lastUse = Clock::now();
    return true;
}

}  // namespace

std::unique_ptr<Transfer> StartTransfer(const TransferRequest& request) {
    if (!EnsureHelper()) {
        return nullptr;
    }
    Helper& h = TheHelper();
    auto transfer = std::make_unique<HelperTransfer>(h.nextId++);
    std::string message;
    protocol::PutNumber(message, transfer->Id());
    protocol::PutText(message, request.url);
    protocol::PutText(message, request.agent);
    protocol::PutText(message, request.headers);
    protocol::PutNumber(message, (request.direct ? protocol::FlagDirect : 0u) |
                                     (request.reload ? protocol::FlagReload : 0u));
    protocol::PutNumber(message, request.totalTimeoutMs);
    if (!Send(message)) {
        RetireHelper();
        return nullptr;
    }
    return transfer;
}

bool HostHasDrivelessPaths() {
    return true;
}

}  // namespace platform::common

namespace platform {

// There is no cache of our own: nothing is ever there to remove.
bool DeleteUrlCacheEntryA(const char* /*url*/) {
    return false;
}

}  // namespace platform
