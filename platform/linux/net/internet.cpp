// The Internet calls on libcurl. A URL handle owns one transfer that is driven (through the
// multi interface) only while its reader asks for bytes, so the caller pulls the body block
// by block on its own thread and the window's events run between blocks.
#include "platform/internet.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include "platform/file_io.h"
#include "platform/paths.h"

namespace platform {

namespace {

// A server that cannot be reached within this time, name lookup, proxy and TLS included,
// is given up.
constexpr long kConnectTimeoutSeconds = 10;
// A transfer (waiting for the answer included) that receives nothing for this long is
// given up. With three requests before the window appears, a silent server costs at most
// three times connect plus stall time-outs at start-up.
constexpr long kStallTimeoutSeconds = 10;
// While a call waits for the server it returns to the session's callback this often, so a
// window served by that callback answers between bytes, however slowly they come.
constexpr int kWaitSliceMs = 20;
// curl's receive piece. Measured on loopback: 16 KiB pieces stay in the processor's cache
// on their way to the file; 256 KiB cost 1.6 times and 1 MiB 4 times the CPU per megabyte.
constexpr long kReceiveBufferSize = 16 * 1024;

struct Request;

struct Session {
    std::string agent;
    bool direct = false;      // no proxy at all
    long totalTimeoutMs = 0;  // 0: none
    INTERNET_STATUS_CALLBACK callback = nullptr;
    CURLM* multi = nullptr;
    std::unordered_set<Request*> requests;
};

struct Request {
    Session* session = nullptr;
    // http and https
    CURL* easy = nullptr;
    curl_slist* headers = nullptr;
    std::vector<char> data;  // received, not yet handed out
    std::size_t readPos = 0;
    bool done = false;
    CURLcode result = CURLE_OK;
    // file
    std::unique_ptr<InputFile> file;
};

std::unordered_set<void*>& LiveSessions() {
    static std::unordered_set<void*> live;
    return live;
}

std::unordered_set<void*>& LiveRequests() {
    static std::unordered_set<void*> live;
    return live;
}

bool GlobalInit() {
    static const bool ok = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
    return ok;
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

int HexValue(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
}

std::string PercentDecode(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size() && HexValue(text[i + 1]) >= 0 &&
            HexValue(text[i + 2]) >= 0) {
            out += static_cast<char>(HexValue(text[i + 1]) * 16 + HexValue(text[i + 2]));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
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
    rest = PercentDecode(rest);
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

std::size_t OnBody(char* bytes, std::size_t size, std::size_t count, void* user) {
    auto* r = static_cast<Request*>(user);
    const std::size_t n = size * count;
    if (r->readPos == r->data.size()) {
        r->data.clear();
        r->readPos = 0;
    }
    r->data.insert(r->data.end(), bytes, bytes + n);
    return n;
}

// Drives the transfer until bytes wait to be handed out or the transfer has ended.
// curl enforces the time-outs inside, so this always returns.
void Pump(Request& r) {
    CURLM* multi = r.session->multi;
    while (r.readPos >= r.data.size() && !r.done) {
        int running = 0;
        if (curl_multi_perform(multi, &running) != CURLM_OK) {
            r.done = true;
            r.result = CURLE_FAILED_INIT;
            break;
        }
        int left = 0;
        while (CURLMsg* msg = curl_multi_info_read(multi, &left)) {
            if (msg->msg == CURLMSG_DONE && msg->easy_handle == r.easy) {
                r.done = true;
                r.result = msg->data.result;
            }
        }
        if (r.readPos < r.data.size() || r.done) {
            break;
        }
        curl_multi_poll(multi, nullptr, 0, kWaitSliceMs, nullptr);
        if (r.session->callback != nullptr) {
            r.session->callback(&r, 0, INTERNET_STATUS_RECEIVING_RESPONSE, nullptr, 0);
        }
    }
}

void FreeRequest(Request* r) {
    if (r->easy != nullptr) {
        curl_multi_remove_handle(r->session->multi, r->easy);
        curl_easy_cleanup(r->easy);
    }
    curl_slist_free_all(r->headers);
    r->session->requests.erase(r);
    LiveRequests().erase(r);
    delete r;
}

void FreeSession(Session* s) {
    while (!s->requests.empty()) {
        FreeRequest(*s->requests.begin());
    }
    curl_multi_cleanup(s->multi);
    LiveSessions().erase(s);
    delete s;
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
    LiveRequests().insert(r);
    return r;
}

HINTERNET OpenHttpUrl(Session* session, const std::string& url, const std::string& headers,
                      DWORD flags) {
    CURL* easy = curl_easy_init();
    if (easy == nullptr) {
        return nullptr;
    }
    auto* r = new Request;
    r->session = session;
    r->easy = easy;
    session->requests.insert(r);
    LiveRequests().insert(r);

    curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    // Like the system's own client: redirects are followed, but never from https down to
    // plain http, which would undo the server's authentication.
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(easy, CURLOPT_MAXREDIRS, 10L);
    curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR,
                     StartsWithNoCase(url, "https://") ? "https" : "http,https");
    curl_easy_setopt(easy, CURLOPT_USERAGENT, session->agent.c_str());
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT, kConnectTimeoutSeconds);
    curl_easy_setopt(easy, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(easy, CURLOPT_LOW_SPEED_TIME, kStallTimeoutSeconds);
    if (session->totalTimeoutMs > 0) {
        curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, session->totalTimeoutMs);
    }
    curl_easy_setopt(easy, CURLOPT_BUFFERSIZE, kReceiveBufferSize);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, OnBody);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, r);
    if (session->direct) {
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
    if ((flags & INTERNET_FLAG_RELOAD) != 0) {
        r->headers = curl_slist_append(r->headers, "Cache-Control: no-cache");
        r->headers = curl_slist_append(r->headers, "Pragma: no-cache");
    }
    r->headers = AddHeaderLines(r->headers, headers);
    if (r->headers != nullptr) {
        curl_easy_setopt(easy, CURLOPT_HTTPHEADER, r->headers);
    }

    if (curl_multi_add_handle(session->multi, easy) != CURLM_OK) {
        FreeRequest(r);
        return nullptr;
    }
    // The handle exists once the server has begun to answer. A transfer that ends before
    // any answer (refused, unreachable, timed out, bad certificate) or on a redirect that
    // may not be followed opens nothing.
    Pump(*r);
    if (r->done && r->result != CURLE_OK && r->data.empty()) {
        long status = 0;
        curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
        if (status == 0 || r->result == CURLE_UNSUPPORTED_PROTOCOL ||
            r->result == CURLE_TOO_MANY_REDIRECTS) {
            FreeRequest(r);
            return nullptr;
        }
    }
    return r;
}

}  // namespace

HINTERNET InternetOpenA(const char* agent, DWORD accessType, const char* /*proxy*/,
                        const char* /*proxyBypass*/, DWORD /*flags*/) {
    if (!GlobalInit()) {
        return nullptr;
    }
    if (accessType != INTERNET_OPEN_TYPE_PRECONFIG && accessType != INTERNET_OPEN_TYPE_DIRECT) {
        return nullptr;  // a named proxy is not offered
    }
    CURLM* multi = curl_multi_init();
    if (multi == nullptr) {
        return nullptr;
    }
    auto* s = new Session;
    s->agent = agent != nullptr ? agent : "";
    s->direct = accessType == INTERNET_OPEN_TYPE_DIRECT;
    s->multi = multi;
    LiveSessions().insert(s);
    return s;
}

bool InternetSetOptionA(HINTERNET internet, DWORD option, void* buffer, DWORD bufferLength) {
    if (!LiveSessions().contains(internet) || option != INTERNET_OPTION_TOTAL_TIMEOUT ||
        buffer == nullptr || bufferLength != sizeof(DWORD)) {
        return false;
    }
    DWORD ms = 0;
    std::memcpy(&ms, buffer, sizeof ms);
    static_cast<Session*>(internet)->totalTimeoutMs = static_cast<long>(ms);
    return true;
}

INTERNET_STATUS_CALLBACK InternetSetStatusCallbackA(HINTERNET internet,
                                                    INTERNET_STATUS_CALLBACK callback) {
    if (!LiveSessions().contains(internet)) {
        return nullptr;
    }
    return std::exchange(static_cast<Session*>(internet)->callback, callback);
}

HINTERNET InternetOpenUrlA(HINTERNET internet, const char* url, const char* headers,
                           DWORD headersLength, DWORD flags, std::uintptr_t /*context*/) {
    if (!LiveSessions().contains(internet) || url == nullptr) {
        return nullptr;
    }
    auto* session = static_cast<Session*>(internet);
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
    if (!LiveRequests().contains(file) || bytesRead == nullptr ||
        (buffer == nullptr && bytesToRead > 0)) {
        return false;
    }
    auto* r = static_cast<Request*>(file);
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
        Pump(*r);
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
    return done > 0 || r->result == CURLE_OK;
}

bool InternetCloseHandle(HINTERNET handle) {
    if (LiveRequests().contains(handle)) {
        FreeRequest(static_cast<Request*>(handle));
        return true;
    }
    if (LiveSessions().contains(handle)) {
        FreeSession(static_cast<Session*>(handle));
        return true;
    }
    return false;
}

bool DeleteUrlCacheEntryA(const char* /*url*/) {
    return false;
}

}  // namespace platform
