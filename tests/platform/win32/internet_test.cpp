// The Internet calls over WinINet against the maker's servers on loopback, reached as the
// proxy the environment names (started from outside Wine,
// tests/platform/win32/outside_services.sh): http and https with the test authority trusted in the
// prefix's Root store, an untrusted one refused, redirects, broken and endless answers, the whole
// request's time limit with the callback running all along, and file URLs read by hand.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/internet.h"
#include "platform/win32/wide_text.h"
#include "tests/platform/win32/own_folder.h"

#include <windows.h>

namespace fs = std::filesystem;
namespace p = platform;

namespace {

using Clock = std::chrono::steady_clock;

const std::string kMaker = "www.velorinmenu.com";

std::string ReadAll(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string Pattern(std::size_t size) {
    std::string out(size, '\0');
    for (std::size_t i = 0; i < size; ++i) {
        out[i] = static_cast<char>('a' + (i * 7 + i / 251) % 26);
    }
    return out;
}

double SecondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// One of the maker's servers: its folder, as Wine sees the host's files.
struct MakerServer {
    fs::path folder;
    std::string Port() const { return ReadAll(folder / "port"); }
    void Serve(const std::string& name, const std::string& content) const {
        fs::create_directories(folder / "www");
        std::ofstream(folder / "www" / name, std::ios::binary) << content;
    }
    void SetBehaviour(const std::string& rules) const {
        std::ofstream(folder / "behaviour.tmp") << rules << "\n";
        fs::rename(folder / "behaviour.tmp", folder / "behaviour");
    }
    // The requests received since the last call, one line each, fields tab-separated:
    // method, scheme, host, path, agent, cache-control, pragma.
    std::vector<std::vector<std::string>> TakeRequests() const {
        std::vector<std::vector<std::string>> out;
        std::istringstream lines(ReadAll(folder / "requests.log"));
        for (std::string line; std::getline(lines, line);) {
            std::vector<std::string> fields;
            std::istringstream parts(line);
            for (std::string field; std::getline(parts, field, '\t');) {
                fields.push_back(field);
            }
            fields.resize(7);
            out.push_back(fields);
        }
        std::ofstream(folder / "requests.log", std::ios::trunc);
        return out;
    }
};

const MakerServer kTrusted{fs::path(VM_OUTSIDE_SERVICES) / "trusted"};
const MakerServer kUntrusted{fs::path(VM_OUTSIDE_SERVICES) / "untrusted"};

// Counts the callback's calls.
int callbackCalls = 0;
void CountCall(p::HINTERNET, std::uintptr_t, p::DWORD status, void*, p::DWORD) {
    EXPECT_EQ(status, p::INTERNET_STATUS_RECEIVING_RESPONSE);
    ++callbackCalls;
}

class InternetCalls : public ::testing::Test {
  protected:
    void SetUp() override {
        UseProxy(kTrusted);
        kTrusted.SetBehaviour("");
        kTrusted.TakeRequests();
        callbackCalls = 0;
    }
    void TearDown() override {
        if (session_ != nullptr) {
            p::InternetCloseHandle(session_);
        }
    }

    // The system's proxy settings, as WinINet reads them for each new session.
    static void UseProxy(const MakerServer& server) {
        const std::wstring proxy = L"http://127.0.0.1:" + p::win32::Widen(server.Port());
        for (const wchar_t* name : {L"http_proxy", L"https_proxy"}) {
            _wputenv_s(name, proxy.c_str());
        }
    }

    p::HINTERNET Session(p::DWORD totalMs = 0) {
        session_ =
            p::InternetOpenA("VelorinMenu t\xc3\xa9st", p::INTERNET_OPEN_TYPE_PRECONFIG, "", "", 0);
        EXPECT_NE(session_, nullptr);
        if (totalMs > 0) {
            EXPECT_TRUE(p::InternetSetOptionA(session_, p::INTERNET_OPTION_TOTAL_TIMEOUT, &totalMs,
                                              sizeof totalMs));
        }
        p::InternetSetStatusCallbackA(session_, CountCall);
        return session_;
    }

    p::HINTERNET Open(const std::string& url) {
        return p::InternetOpenUrlA(session_, url.c_str(), "", 0, p::INTERNET_FLAG_RELOAD, 0);
    }

    // The whole body in reads of `block` bytes; each read but the last must fill its buffer.
    // `ended` says whether the last read reported a clean end.
    static std::string ReadBody(p::HINTERNET url, std::size_t block, bool* ended = nullptr) {
        std::string body;
        std::string buffer(block, '\0');
        for (;;) {
            p::DWORD got = 99;
            const bool ok =
                p::InternetReadFile(url, buffer.data(), static_cast<p::DWORD>(block), &got);
            if (got == 0) {
                if (ended != nullptr) {
                    *ended = ok;
                }
                return body;
            }
            EXPECT_TRUE(ok);
            body.append(buffer, 0, got);
            if (got < block) {
                // Only the end of the body (or the end of the transfer) makes a read short.
                p::DWORD after = 99;
                const bool clean = p::InternetReadFile(url, buffer.data(), 1, &after);
                EXPECT_EQ(after, 0u) << "a short read before the end";
                if (ended != nullptr) {
                    *ended = clean;
                }
                return body;
            }
        }
    }

    p::HINTERNET session_ = nullptr;
};

}  // namespace

TEST_F(InternetCalls, FetchesOverHttpsAndHttpWithTheAgentAndNoCacheHeaders) {
    // Larger than what is read ahead of the caller, in blocks as the downloads read them.
    const std::string body = Pattern(700 * 1024 + 17);
    kTrusted.Serve("list.dat", body);
    // WinINet (and Winsock with it) loads at the first call, not at the program's start.
    EXPECT_EQ(GetModuleHandleW(L"wininet.dll"), nullptr);
    Session();
    for (const std::string scheme : {"https", "http"}) {
        SCOPED_TRACE(scheme);
        p::HINTERNET url = Open(scheme + "://" + kMaker + "/list.dat");
        ASSERT_NE(url, nullptr);
        bool ended = false;
        EXPECT_TRUE(ReadBody(url, 1024, &ended) == body);
        EXPECT_TRUE(ended);
        EXPECT_TRUE(p::InternetCloseHandle(url));
        const auto requests = kTrusted.TakeRequests();
        ASSERT_FALSE(requests.empty());
        const std::vector<std::string>& r = requests.back();
        EXPECT_EQ(r[1], scheme);
        // Through a proxy WinINet names the port of plain http in the request.
        EXPECT_TRUE(r[2] == kMaker || r[2] == kMaker + ":80") << r[2];
        EXPECT_EQ(r[3], "/list.dat");
        EXPECT_EQ(r[4], "VelorinMenu t\xc3\xa9st");
        EXPECT_EQ(r[5], "no-cache");
        EXPECT_EQ(r[6], "no-cache");
    }
    EXPECT_NE(GetModuleHandleW(L"wininet.dll"), nullptr);
}

TEST_F(InternetCalls, AnUntrustedServerOpensNothingOverHttps) {
    kUntrusted.Serve("list.dat", "listed");
    UseProxy(kUntrusted);
    Session();
    EXPECT_EQ(Open("https://" + kMaker + "/list.dat"), nullptr);
    // The same server in the clear answers: it was its certificate that was refused.
    p::HINTERNET url = Open("http://" + kMaker + "/list.dat");
    ASSERT_NE(url, nullptr);
    EXPECT_EQ(ReadBody(url, 64), "listed");
}

TEST_F(InternetCalls, RedirectsAreFollowedButNeverFromHttpsDownToHttp) {
    kTrusted.Serve("list.dat", "listed");
    Session();
    kTrusted.SetBehaviour("/list.dat redirect-https");
    p::HINTERNET url = Open("https://" + kMaker + "/list.dat");
    ASSERT_NE(url, nullptr);
    EXPECT_EQ(ReadBody(url, 64), "listed");
    EXPECT_EQ(kTrusted.TakeRequests().back()[3], "/moved/list.dat");

    kTrusted.SetBehaviour("/list.dat redirect-http");
    EXPECT_EQ(Open("https://" + kMaker + "/list.dat"), nullptr);
    for (const auto& r : kTrusted.TakeRequests()) {
        EXPECT_NE(r[3], "/moved/list.dat");
    }
    url = Open("http://" + kMaker + "/list.dat");  // http to http is fine
    ASSERT_NE(url, nullptr);
    EXPECT_EQ(ReadBody(url, 64), "listed");
}

TEST_F(InternetCalls, ErrorPagesEmptyAndBrokenOffAnswers) {
    kTrusted.Serve("file.bin", Pattern(5000));
    Session();
    const struct {
        const char* rule;
        bool opens;
        bool whole;
        std::size_t size;
    } cases[] = {
        {"/file.bin error", true, true, 0},  // the page's own length, checked below
        {"/file.bin empty", true, true, 0},    {"/file.bin break", true, false, 2500},
        {"/file.bin refuse", false, false, 0}, {"/missing.bin normal", true, true, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rule);
        kTrusted.SetBehaviour(c.rule);
        const std::string path = std::string(c.rule).substr(0, std::string(c.rule).find(' '));
        p::HINTERNET url = Open("http://" + kMaker + path);
        ASSERT_EQ(url != nullptr, c.opens);
        if (url == nullptr) {
            continue;
        }
        bool ended = false;
        const std::string body = ReadBody(url, 1000, &ended);
        EXPECT_EQ(ended, c.whole);
        if (c.size > 0) {
            EXPECT_EQ(body, Pattern(5000).substr(0, c.size));
        } else if (std::string(c.rule).find("empty") != std::string::npos) {
            EXPECT_EQ(body, "");
        } else {
            EXPECT_NE(body.find("<html>"), std::string::npos);  // a page like any other
        }
        p::InternetCloseHandle(url);
    }
}

// A trickle of 2 bytes a second and a server that never answers: both end at the whole
// request's limit, and the callback ran all along the wait.
TEST_F(InternetCalls, TheTotalLimitEndsARequestWithTheCallbackRunningAllAlong) {
    kTrusted.Serve("file.bin", Pattern(200));
    Session(2000);
    kTrusted.SetBehaviour("/file.bin trickle");
    auto start = Clock::now();
    p::HINTERNET url = Open("http://" + kMaker + "/file.bin");
    ASSERT_NE(url, nullptr);
    bool ended = true;
    const std::string body = ReadBody(url, 1024, &ended);
    EXPECT_FALSE(ended);  // broken off, not the end of the body
    EXPECT_LT(body.size(), 200u);
    EXPECT_GE(SecondsSince(start), 1.9);
    EXPECT_LT(SecondsSince(start), 4.0);
    EXPECT_GT(callbackCalls, 40);
    p::InternetCloseHandle(url);

    kTrusted.SetBehaviour("/file.bin silent");
    callbackCalls = 0;
    start = Clock::now();
    EXPECT_EQ(Open("https://" + kMaker + "/file.bin"), nullptr);
    EXPECT_GE(SecondsSince(start), 1.9);
    EXPECT_LT(SecondsSince(start), 4.0);
    EXPECT_GT(callbackCalls, 40);
}

// Without a limit of the caller's, a tunnel or a request that is never answered is still
// given up, within the connect and stall time-outs, and the callback runs all the while.
TEST_F(InternetCalls, ASilentServerIsGivenUpWithinTheTimeOuts) {
    kTrusted.Serve("file.bin", "x");
    Session();
    for (const char* rule : {"CONNECT silent", "/file.bin silent"}) {
        SCOPED_TRACE(rule);
        kTrusted.SetBehaviour(rule);
        callbackCalls = 0;
        const auto start = Clock::now();
        EXPECT_EQ(Open("https://" + kMaker + "/file.bin"), nullptr);
        EXPECT_GE(SecondsSince(start), 5.0);
        EXPECT_LE(SecondsSince(start), 25.0);
        EXPECT_GT(callbackCalls, 50);
    }
}

TEST_F(InternetCalls, ClosingInTheMiddleOfAnEndlessBodyReturnsAtOnce) {
    Session();
    kTrusted.SetBehaviour("/file.bin endless");
    p::HINTERNET url = Open("http://" + kMaker + "/file.bin");
    ASSERT_NE(url, nullptr);
    std::string buffer(4096, '\0');
    p::DWORD got = 0;
    ASSERT_TRUE(p::InternetReadFile(url, buffer.data(), 4096, &got));
    EXPECT_EQ(got, 4096u);
    const auto start = Clock::now();
    EXPECT_TRUE(p::InternetCloseHandle(url));
    EXPECT_TRUE(p::InternetCloseHandle(session_));
    session_ = nullptr;
    EXPECT_LT(SecondsSince(start), 0.5);
}

TEST_F(InternetCalls, HandlesAreTheLayersOwnAndBadOnesAreRefused) {
    kTrusted.Serve("list.dat", "listed");
    Session();
    p::HINTERNET url = Open("http://" + kMaker + "/list.dat");
    ASSERT_NE(url, nullptr);
    p::DWORD got = 0;
    int local = 0;
    EXPECT_FALSE(p::InternetCloseHandle(nullptr));
    EXPECT_FALSE(p::InternetCloseHandle(&local));
    EXPECT_FALSE(p::InternetReadFile(&local, &local, 1, &got));
    EXPECT_FALSE(p::InternetReadFile(session_, &local, 1, &got));
    EXPECT_EQ(p::InternetOpenUrlA(url, "http://x/", "", 0, 0, 0), nullptr);
    p::DWORD ms = 5;
    EXPECT_FALSE(p::InternetSetOptionA(session_, 2 /* connect time-out */, &ms, sizeof ms));
    EXPECT_FALSE(p::InternetSetOptionA(session_, p::INTERNET_OPTION_TOTAL_TIMEOUT, &ms, 2));
    EXPECT_FALSE(p::InternetSetOptionA(url, p::INTERNET_OPTION_TOTAL_TIMEOUT, &ms, sizeof ms));
    EXPECT_EQ(p::InternetOpenA("a", 3 /* a named proxy */, "proxy:1", "", 0), nullptr);
    EXPECT_EQ(Open("ftp://" + kMaker + "/x"), nullptr);
    EXPECT_FALSE(p::DeleteUrlCacheEntryA(("http://" + kMaker + "/never-cached").c_str()));
    // Closing the session closes what was opened in it.
    EXPECT_TRUE(p::InternetCloseHandle(session_));
    session_ = nullptr;
    EXPECT_FALSE(p::InternetReadFile(url, &local, 1, &got));
    EXPECT_FALSE(p::InternetCloseHandle(url));
}

TEST_F(InternetCalls, FileUrlsAreReadLikeAnswers) {
    const fs::path folder = FreshFolder("net");
    const fs::path file = folder / L"web d\u00efr \u65e5\u672c" / L"list.dat";
    fs::create_directories(file.parent_path());
    const std::string body = Pattern(3000);
    std::ofstream(file, std::ios::binary) << body;
    const std::string path = p::win32::Narrow(file.wstring());  // C:\...
    std::string slashed = path;
    std::string encoded;
    for (char& c : slashed) {
        c = c == '\\' ? '/' : c;
    }
    for (char c : slashed) {
        static const char hex[] = "0123456789ABCDEF";
        const auto u = static_cast<unsigned char>(c);
        encoded +=
            u == ' ' || u >= 0x80 ? std::string{'%', hex[u >> 4], hex[u & 15]} : std::string(1, c);
    }
    Session();
    for (const std::string& url : {"file:///" + encoded, "FILE://localhost/" + encoded,
                                   "file://" + path, "file:///" + slashed}) {
        SCOPED_TRACE(url);
        p::HINTERNET h = Open(url);
        ASSERT_NE(h, nullptr);
        bool ended = false;
        EXPECT_EQ(ReadBody(h, 1024, &ended), body);
        EXPECT_TRUE(ended);
        EXPECT_TRUE(p::InternetCloseHandle(h));
    }
    EXPECT_EQ(Open("file://" + p::win32::Narrow((folder / L"none.dat").wstring())), nullptr);
    EXPECT_EQ(Open("file://" + p::win32::Narrow(folder.wstring())), nullptr);  // a folder
    EXPECT_EQ(Open("file://otherhost/share/list.dat"), nullptr);
    EXPECT_EQ(Open("file:///no/drive/list.dat"), nullptr);
    p::InternetCloseHandle(session_);
    session_ = nullptr;
    std::error_code ec;
    fs::remove_all(folder, ec);
}
