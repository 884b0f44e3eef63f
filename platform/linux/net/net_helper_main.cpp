// velorinmenu-net: the menu's network helper. It alone links libcurl (and so the TLS stack),
// so the menu loads neither, before its window or ever. It takes requests from the menu over
// the socket on its standard input and output, runs them over one curl session (the trusted
// authorities are read once for a whole batch), streams each answer back as it arrives, and
// ends when the menu has sent nothing for a while or has gone (its end of the socket closed).
#include <curl/curl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <map>
#include <string>

#include "platform/linux/net/net_protocol.h"

namespace {

using namespace platform::net_protocol;

// A server that cannot be reached within this time, name lookup, proxy and TLS included,
// is given up.
constexpr long kConnectTimeoutSeconds = 10;
// A transfer (waiting for the answer included) that receives nothing for this long is
// given up.
constexpr long kStallTimeoutSeconds = 10;
// curl's receive piece. Measured on loopback: 16 KiB pieces stay in the processor's cache;
// 256 KiB cost 1.6 times and 1 MiB 4 times the CPU per megabyte.
constexpr long kReceiveBufferSize = 16 * 1024;
// With no request for this long the helper ends; the menu starts a new one when it needs it.
constexpr auto kIdleEnd = std::chrono::seconds(10);

struct Transfer {
    std::uint32_t id = 0;
    CURL* easy = nullptr;
    curl_slist* headers = nullptr;
    std::string url, agent;
    bool begun = false;
};

// Everything goes to the menu; once it is gone there is nothing left to do.
void Send(std::uint32_t id, Kind kind, const char* data = nullptr, std::size_t length = 0) {
    std::string frame = FrameHead(id, kind, static_cast<std::uint32_t>(length));
    if (length > 0) {
        frame.append(data, length);
    }
    std::size_t sent = 0;
    while (sent < frame.size()) {
        const ssize_t n = write(1, frame.data() + sent, frame.size() - sent);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            _exit(0);
        }
        sent += static_cast<std::size_t>(n);
    }
}

std::size_t OnBody(char* bytes, std::size_t size, std::size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    const std::size_t n = size * count;
    if (!t->begun) {
        t->begun = true;
        Send(t->id, Begun);
    }
    if (n > 0) {
        Send(t->id, Data, bytes, n);
    }
    return n;
}

bool StartsWithNoCase(const std::string& text, const char* prefix) {
    return curl_strnequal(text.c_str(), prefix, std::char_traits<char>::length(prefix)) != 0;
}

// Extra request headers as Win32 passes them: lines separated by CR LF.
curl_slist* AddHeaderLines(curl_slist* list, const std::string& text) {
    std::size_t from = 0;
    while (from < text.size()) {
        std::size_t end = text.find("\r\n", from);
        if (end == std::string::npos) {
            end = text.size();
        }
        const std::string line = text.substr(from, end - from);
        if (!line.empty()) {
            list = curl_slist_append(list, line.c_str());
        }
        from = end + 2;
    }
    return list;
}

void Start(CURLM* multi, std::map<CURL*, Transfer*>& live, Transfer* t, std::uint32_t flags,
           std::uint32_t totalMs, const std::string& headers) {
    CURL* easy = curl_easy_init();
    if (easy == nullptr) {
        Send(t->id, Failed);
        delete t;
        return;
    }
    t->easy = easy;
    curl_easy_setopt(easy, CURLOPT_URL, t->url.c_str());
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    // Like the system's own client: redirects are followed, but never from https down to
    // plain http, which would undo the server's authentication.
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(easy, CURLOPT_MAXREDIRS, 10L);
    curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR,
                     StartsWithNoCase(t->url, "https://") ? "https" : "http,https");
    curl_easy_setopt(easy, CURLOPT_USERAGENT, t->agent.c_str());
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT, kConnectTimeoutSeconds);
    curl_easy_setopt(easy, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(easy, CURLOPT_LOW_SPEED_TIME, kStallTimeoutSeconds);
    if (totalMs > 0) {
        curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, static_cast<long>(totalMs));
    }
    curl_easy_setopt(easy, CURLOPT_BUFFERSIZE, kReceiveBufferSize);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, OnBody);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, t);
    if ((flags & FlagDirect) != 0) {
        curl_easy_setopt(easy, CURLOPT_PROXY, "");
    }
    // Without these curl reads the proxy variables (http_proxy, https_proxy, no_proxy) itself.
    // The trusted authorities may be named by the standard OpenSSL variables.
    if (const char* caFile = std::getenv("SSL_CERT_FILE"); caFile != nullptr && *caFile != 0) {
        curl_easy_setopt(easy, CURLOPT_CAINFO, caFile);
        curl_easy_setopt(easy, CURLOPT_PROXY_CAINFO, caFile);
    }
    if (const char* caDir = std::getenv("SSL_CERT_DIR"); caDir != nullptr && *caDir != 0) {
        curl_easy_setopt(easy, CURLOPT_CAPATH, caDir);
        curl_easy_setopt(easy, CURLOPT_PROXY_CAPATH, caDir);
    }
    if ((flags & FlagReload) != 0) {
        t->headers = curl_slist_append(t->headers, "Cache-Control: no-cache");
        t->headers = curl_slist_append(t->headers, "Pragma: no-cache");
    }
    t->headers = AddHeaderLines(t->headers, headers);
    if (t->headers != nullptr) {
        curl_easy_setopt(easy, CURLOPT_HTTPHEADER, t->headers);
    }
    if (curl_multi_add_handle(multi, easy) != CURLM_OK) {
        Send(t->id, Failed);
        curl_easy_cleanup(easy);
        curl_slist_free_all(t->headers);
        delete t;
        return;
    }
    live[easy] = t;
}

// The answer of a finished transfer, as far as it has not been sent yet. One that ends before
// any answer (refused, unreachable, timed out, bad certificate) or on a redirect that may not
// be followed opens nothing; an empty or broken-off answer opens and ends.
void Finish(Transfer& t, CURLcode result) {
    if (!t.begun) {
        long status = 0;
        curl_easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &status);
        if (result != CURLE_OK && (status == 0 || result == CURLE_UNSUPPORTED_PROTOCOL ||
                                   result == CURLE_TOO_MANY_REDIRECTS)) {
            Send(t.id, Failed);
            return;
        }
        Send(t.id, Begun);
    }
    const char whole = result == CURLE_OK ? 1 : 0;
    Send(t.id, End, &whole, 1);
}

// Takes the complete requests off the front of input.
bool NextRequest(std::string& input, Transfer*& t, std::uint32_t& flags, std::uint32_t& totalMs,
                 std::string& headers) {
    std::size_t at = 0;
    const auto number = [&](std::uint32_t& value) {
        if (input.size() < at + 4) {
            return false;
        }
        value = GetNumber(input.data() + at);
        at += 4;
        return true;
    };
    const auto text = [&](std::string& value) {
        std::uint32_t length = 0;
        if (!number(length) || input.size() < at + length) {
            return false;
        }
        value.assign(input, at, length);
        at += length;
        return true;
    };
    std::uint32_t id = 0;
    std::string url, agent;
    if (!number(id) || !text(url) || !text(agent) || !text(headers) || !number(flags) ||
        !number(totalMs)) {
        return false;
    }
    input.erase(0, at);
    t = new Transfer;
    t->id = id;
    t->url = std::move(url);
    t->agent = std::move(agent);
    return true;
}

}  // namespace

int main() {
    // Detached: the first process ends at once (the menu waits for it), the second works on,
    // owned by the system, so the menu never has to wait for it.
    const pid_t worker = fork();
    if (worker < 0) {
        return 1;
    }
    if (worker > 0) {
        return 0;
    }
    // The menu gone, a write fails instead of killing the helper mid-frame.
    signal(SIGPIPE, SIG_IGN);
    if (curl_global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) {
        return 1;
    }
    CURLM* multi = curl_multi_init();
    if (multi == nullptr) {
        return 1;
    }
    std::map<CURL*, Transfer*> live;
    std::string input;
    auto lastActive = std::chrono::steady_clock::now();
    for (;;) {
        curl_waitfd menu{0, CURL_WAIT_POLLIN, 0};
        curl_multi_poll(multi, &menu, 1, 1000, nullptr);
        if (menu.revents != 0) {
            char buffer[4096];
            const ssize_t n = read(0, buffer, sizeof buffer);
            if (n == 0 || (n < 0 && errno != EINTR && errno != EAGAIN)) {
                return 0;  // the menu has gone or given up on what runs
            }
            if (n > 0) {
                input.append(buffer, static_cast<std::size_t>(n));
                lastActive = std::chrono::steady_clock::now();
            }
            Transfer* t = nullptr;
            std::uint32_t flags = 0, totalMs = 0;
            std::string headers;
            while (NextRequest(input, t, flags, totalMs, headers)) {
                Start(multi, live, t, flags, totalMs, headers);
            }
        }
        int running = 0;
        curl_multi_perform(multi, &running);
        int left = 0;
        while (CURLMsg* msg = curl_multi_info_read(multi, &left)) {
            if (msg->msg != CURLMSG_DONE) {
                continue;
            }
            const auto found = live.find(msg->easy_handle);
            if (found == live.end()) {
                continue;
            }
            Transfer* t = found->second;
            Finish(*t, msg->data.result);
            curl_multi_remove_handle(multi, t->easy);
            curl_easy_cleanup(t->easy);
            curl_slist_free_all(t->headers);
            live.erase(found);
            delete t;
        }
        const auto now = std::chrono::steady_clock::now();
        if (!live.empty() || !input.empty()) {
            lastActive = now;
        } else if (now - lastActive >= kIdleEnd) {
            return 0;
        }
    }
}
