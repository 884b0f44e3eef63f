// DownloadFile, the base URL and the pings, against the maker's server on loopback.
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "internet/internet.h"
#include "misc/do_events.h"
#include "platform/internet.h"
#include "tests/internet/internet_fixture.h"

namespace {

// Both bases name the same host. The proxy variables set when the server starts send each one to
// the loopback server: the first through a tunnel, the second as a plain proxied request.
const std::string kMakerUrl = std::string("https://") + MakerHost + "/";
const std::string kPlainUrl = std::string("http://") + MakerHost + "/";

// Builds content that does not repeat with a short period, so a lost, doubled or shifted block
// changes the bytes compared. For example, byte 1 is 7, and byte 251 is (1757 + 1) & 0xFF = 222,
// where plain i * 7 would give 221.
std::string Pattern(std::size_t size) {
    std::string s(size, '\0');
    for (std::size_t i = 0; i < size; ++i) {
        s[i] = static_cast<char>((i * 7 + i / 251) & 0xFF);
    }
    return s;
}

}  // namespace

using DownloadTest = InternetTest;

TEST_F(DownloadTest, FetchesOverHttpsAndHttpThroughTheProxyWithAgentAndNoCacheHeaders) {
    // 70000 bytes spans many 1024-byte blocks, so the reading loop runs many times instead of
    // once.
    const std::string body = Pattern(70000);
    Server().Serve("/setup.bin", body);
    for (const std::string& base : {kMakerUrl, kPlainUrl}) {
        SCOPED_TRACE(base);
        // Cleared for each base, so requests.back() and the count below refer to this download
        // alone.
        Server().ClearRequests();
        ASSERT_TRUE(DownloadFile(base + "setup.bin", TempFile("setup.bin")));
        EXPECT_TRUE(TempContent("setup.bin") == body);
        const auto requests = Server().Requests();
        ASSERT_FALSE(requests.empty());
        const RecordedRequest& get = requests.back();
        EXPECT_EQ(get.method, "GET");
        // The expected scheme is the text before the first colon of the base: "https" on the first
        // pass, "http" on the second.
        EXPECT_EQ(get.scheme, base.substr(0, base.find(':')));
        EXPECT_EQ(get.host, MakerHost);
        EXPECT_EQ(get.path, "/setup.bin");
        EXPECT_EQ(get.agent, "internet_tests");  // the executable's name
        EXPECT_EQ(get.cacheControl, "no-cache");
        EXPECT_EQ(get.pragma, "no-cache");
        // https only through a tunnel, so the proxy never sees the request in the clear.
        EXPECT_EQ(requests.size(), base == kMakerUrl ? 2u : 1u);
        if (base == kMakerUrl) {
            EXPECT_EQ(requests.front().method, "CONNECT");
        }
    }
}

// One answer mode of the server, with the result DownloadFile must return and the bytes the local
// file must then hold.
struct AnswerCase {
    const char* mode;
    bool result;
    const std::string* content;  // nullptr: no file
};

TEST_F(DownloadTest, StoresWhateverTheServerAnswersAndNothingWhenItCannotBeReached) {
    const std::string body = Pattern(6000);
    Server().Serve("/file.bin", body);
    const std::string half = body.substr(0, 3000);
    const std::string errorPage = "<html><body><h1>500 Internal Server Error</h1></body></html>";
    const std::string empty;
    const AnswerCase cases[] = {
        {"normal", true, &body},    {"slow", true, &body},  {"error", true, &errorPage},
        {"empty", true, &empty},    {"break", true, &half},  // the part received stays
        {"refuse", false, nullptr},                          // hangs up before any answer
    };
    for (const AnswerCase& c : cases) {
        SCOPED_TRACE(c.mode);
        // Seeded before every case so each case shows its own outcome: the empty case passes only
        // if the old content was truncated, and the refuse case only if the file was removed.
        WriteFile("tmp/VelorinMenu/file.bin", "old content");
        // A rule is a path followed by a mode; each new rule replaces the previous case's rule.
        Server().SetBehaviour(std::string("/file.bin ") + c.mode);
        EXPECT_EQ(DownloadFile(kMakerUrl + "file.bin", TempFile("file.bin")), c.result);
        if (c.content != nullptr) {
            const std::string got = TempContent("file.bin");
            EXPECT_EQ(got.size(), c.content->size());
            EXPECT_TRUE(got == *c.content);
        } else {
            EXPECT_FALSE(Exists("tmp/VelorinMenu/file.bin"));  // the old file went first
        }
    }
}

TEST_F(DownloadTest, RefusedConnectionUntrustedServerAndMissingFolderGiveFalse) {
    Server().Serve("/file.bin", "data");
    // Points the https proxy at a port nothing listens on, so the connection fails before any
    // request reaches the server.
    const std::string proxy = MakerServer::RefusingProxy();
    setenv("https_proxy", proxy.c_str(), 1);
    WriteFile("tmp/VelorinMenu/file.bin", "old");
    EXPECT_FALSE(DownloadFile(kMakerUrl + "file.bin", TempFile("file.bin")));
    EXPECT_FALSE(Exists("tmp/VelorinMenu/file.bin"));
    // Points the proxy back at the server's port, so each of the next checks fails only for its
    // own reason.
    setenv("https_proxy", ("http://127.0.0.1:" + std::to_string(Server().Port())).c_str(), 1);

    // A certificate from an authority the system does not trust opens nothing.
    unsetenv("SSL_CERT_FILE");
    EXPECT_FALSE(DownloadFile(kMakerUrl + "file.bin", TempFile("file.bin")));
    EXPECT_FALSE(Exists("tmp/VelorinMenu/file.bin"));
    setenv("SSL_CERT_FILE", Server().CaFile().c_str(), 1);

    // The answer is read and dropped when the local file cannot be made.
    EXPECT_FALSE(DownloadFile(kMakerUrl + "file.bin", TempFolder + "\\missing\\file.bin"));
    // The same URL succeeds once the target folder exists, so the failure just above came from the
    // missing folder alone.
    EXPECT_TRUE(DownloadFile(kMakerUrl + "file.bin", TempFile("file.bin")));
}

TEST_F(DownloadTest, AnOldFileTheDownloadDidNotWriteIsNoSuccess) {
    // Only root can switch to another user, so without root the test is skipped rather than
    // failed.
    if (geteuid() != 0) {
        GTEST_SKIP() << "needs root to act as another user";
    }
    // Another user's folder holds a list planted under the name; this user can neither
    // delete it nor write there. Whether the server answers or not, nothing was downloaded.
    WriteFile("planted/_updates.dat", "planted list");
    // Readable by everyone but writable only by the owner: after the user change, the child can
    // read the planted file but can neither replace nor delete it.
    ASSERT_EQ(chmod(Root().c_str(), 0755), 0);
    ASSERT_EQ(chmod(Native("planted").c_str(), 0755), 0);
    ASSERT_EQ(chmod(Native("planted/_updates.dat").c_str(), 0644), 0);
    Server().Serve("/_updates.dat", "fresh list");
    // An empty rule lets the server answer normally, and the second pass makes it refuse;
    // DownloadFile must return false in both passes.
    for (const char* behaviour : {"", "/_updates.dat refuse"}) {
        SCOPED_TRACE(behaviour);
        Server().SetBehaviour(behaviour);
        const std::string local = Module("planted") + "\\_updates.dat";
        // DownloadFile runs in a child so the user change leaves the test process alone. The
        // result comes back as the exit status: 10 if the user change failed, 1 if the download
        // claimed success, 0 if it reported failure.
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            if (setgid(65534) != 0 || setuid(65534) != 0) {
                _exit(10);
            }
            _exit(DownloadFile(kMakerUrl + "_updates.dat", local) ? 1 : 0);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0) << "the old file passed for the download";
        EXPECT_EQ(ReadFile("planted/_updates.dat"), "planted list");
    }
}

TEST_F(DownloadTest, RedirectsAreFollowedButNeverFromHttpsDownToHttp) {
    Server().Serve("/list.dat", "listed");
    Server().SetBehaviour("/list.dat redirect-https");
    EXPECT_TRUE(DownloadFile(kMakerUrl + "list.dat", TempFile("a")));
    EXPECT_EQ(TempContent("a"), "listed");
    // The last request being the moved path shows that the redirect was followed to its new
    // location.
    EXPECT_EQ(Server().Requests().back().path, "/moved/list.dat");

    // The update list must not come in the clear, even from a server that asks for it.
    Server().ClearRequests();
    Server().SetBehaviour("/list.dat redirect-http");
    EXPECT_FALSE(DownloadFile(kMakerUrl + "list.dat", TempFile("b")));
    EXPECT_FALSE(Exists("tmp/VelorinMenu/b"));
    // No request for the moved path may reach the server, which shows the plain-http target was
    // never fetched.
    for (const RecordedRequest& r : Server().Requests()) {
        EXPECT_NE(r.path, "/moved/list.dat");
    }
    EXPECT_TRUE(DownloadFile(kPlainUrl + "list.dat", TempFile("c")));  // http to http is fine
    EXPECT_EQ(TempContent("c"), "listed");
}

TEST_F(DownloadTest, SilentServerIsGivenUpWithinTheTimeOutsWhileTheWindowRuns) {
    // Static so the capture-less lambda given as the hook can count into it.
    static int events = 0;
    SetDoEventsHook([] { ++events; });
    // Waits out the real time-outs once: a tunnel that is never answered (connect time-out)
    // and a request that is never answered (stall time-out).
    for (const char* rule : {"CONNECT silent", "/file.bin silent"}) {
        SCOPED_TRACE(rule);
        Server().SetBehaviour(rule);
        events = 0;
        // steady_clock, so clock changes during the wait cannot skew the measured seconds.
        const auto start = std::chrono::steady_clock::now();
        EXPECT_FALSE(DownloadFile(kMakerUrl + "file.bin", TempFile("file.bin")));
        const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(
                                 std::chrono::steady_clock::now() - start)
                                 .count();
        // At least 5 s shows the download waited instead of failing at once; at most 25 s shows
        // that a time-out ended it.
        EXPECT_GE(seconds, 5);
        EXPECT_LE(seconds, 25);
        // The window's events were handled all along the wait, not only after it.
        EXPECT_GT(events, 50);
    }
    SetDoEventsHook(nullptr);
}

TEST_F(DownloadTest, ABodyPastItsLimitFailsAndLeavesNoFile) {
    Server().Serve("/file.bin", Pattern(5000));
    Server().Serve("/_menu-run", "counted");
    // Because a failed download leaves no file, the expected result also says whether the body
    // file must exist afterwards.
    const struct {
        const char* what;
        const char* rule;
        std::string path;
        DownloadLimits limits;
        bool result;
    } cases[] = {
        {"exactly the limit", "", "file.bin", {5000, 0}, true},
        {"one byte over", "", "file.bin", {4999, 0}, false},
        {"a setup longer than listed", "", "file.bin", {0, 0}, false},
        {"an endless ping answer", "/_menu-run endless", "_menu-run", PingLimits, false},
        {"an endless update list", "/_updates.dat endless", "_updates.dat", UpdateListLimits,
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Server().SetBehaviour(c.rule);
        DownloadLimits limits = c.limits;
        // A MaxBytes of 0 marks the setup case. UpdateSize is set before SetupLimits() is called,
        // so the limits come from a listed size of 1000 while the body is 5000 bytes.
        if (limits.MaxBytes == 0) {
            UpdateSize = 1000;
            limits = SetupLimits();
        }
        // 5000 bytes passes with a limit of 5000 and fails with 4999, so only bytes beyond the
        // limit make it fail.
        EXPECT_EQ(DownloadFile(kMakerUrl + c.path, TempFile("body"), limits), c.result);
        EXPECT_EQ(Exists("tmp/VelorinMenu/body"), c.result);
    }
    // A ping's answer within its limit lands in the log as before.
    Server().SetBehaviour("");
    SetBaseUrl();
    SendRunPing();
    EXPECT_EQ(TempContent("_log"), "counted");
}

TEST_F(DownloadTest, ATricklingServerIsCutAtTheTotalLimitWithEventsBetweenBytes) {
    // 2 bytes a second: 200 bytes would take 100 s; the limit ends it after 3.
    Server().Serve("/file.bin", Pattern(200));
    Server().SetBehaviour("/file.bin trickle");
    static int events = 0;
    events = 0;
    SetDoEventsHook([] { ++events; });
    // 4096 bytes is more than the 200-byte body, so only the limit of 3 can end this download. The
    // result is not checked, only the short file and the event count.
    DownloadFile(kMakerUrl + "file.bin", TempFile("file.bin"), DownloadLimits{4096, 3});
    SetDoEventsHook(nullptr);
    EXPECT_LT(TempContent("file.bin").size(), 200u);
    // Not one 1024-byte block arrived, yet the window's events ran all along.
    EXPECT_GT(events, 20);
}

TEST_F(DownloadTest, FileUrlsInHostAndProgramForm) {
    WriteFile("web dir/list.dat", "file body");
    const std::string native = Native("web dir/list.dat");
    std::string encoded;
    // Spaces become %20, so DownloadFile must decode the path before it opens the file.
    for (char c : native) {
        encoded += c == ' ' ? std::string("%20") : std::string(1, c);
    }
    EXPECT_TRUE(DownloadFile("file://" + encoded, TempFile("a")));
    EXPECT_EQ(TempContent("a"), "file body");
    // An upper-case scheme and the localhost host form must both work.
    EXPECT_TRUE(DownloadFile("FILE://localhost" + encoded, TempFile("b")));
    EXPECT_EQ(TempContent("b"), "file body");
    EXPECT_FALSE(DownloadFile("file://" + Native("web dir/none.dat"), TempFile("c")));
    EXPECT_FALSE(DownloadFile("file://" + Native("web dir"), TempFile("c")));  // a folder
    // Another host and an ftp URL both give false, and none of the failing cases creates the
    // target file.
    EXPECT_FALSE(DownloadFile("file://otherhost/etc/hostname", TempFile("c")));
    EXPECT_FALSE(DownloadFile("ftp://" + std::string(MakerHost) + "/x", TempFile("c")));
    EXPECT_FALSE(Exists("tmp/VelorinMenu/c"));
}

TEST_F(DownloadTest, DevelopmentFolderReadsTheWebFolderThroughTheDriveLetter) {
    // F: of the Windows prefix is a folder of the tree.
    MakeDirs("wine/dosdevices");
    MakeDirs("fdrive/Crovane/Velorin/html");
    // The drive link inside the prefix points at the tree's folder, so a path under F: reaches
    // files this test wrote.
    std::filesystem::create_directory_symlink(Native("fdrive"), Native("wine/dosdevices/f:"));
    WriteFile("fdrive/Crovane/Velorin/html/_updates.dat", "listed");
    // Copied into a string because a later setenv may overwrite the storage that getenv returned.
    const char* oldPrefix = std::getenv("WINEPREFIX");
    const std::string saved = oldPrefix ? oldPrefix : "";
    setenv("WINEPREFIX", Native("wine").c_str(), 1);

    ProgramFolder = "F:\\Crovane\\VelorinMenu";
    SetBaseUrl();
    // With a program folder in that place on F:, the base becomes a file URL to the html folder
    // under the same parent. The drive letter is lower case and backslashes stay as separators.
    EXPECT_EQ(BaseUrl, "file://f:\\Crovane\\Velorin\\html\\");
    EXPECT_TRUE(DownloadFile(BaseUrl + "_updates.dat", TempFile("_updates.dat")));
    EXPECT_EQ(TempContent("_updates.dat"), "listed");

    ProgramFolder = "F:\\crovane\\VelorinMenu";  // case counts
    SetBaseUrl();
    // When the case does not match, the base falls back to the maker's https base.
    EXPECT_EQ(BaseUrl, kMakerUrl);
    if (oldPrefix != nullptr) {
        setenv("WINEPREFIX", saved.c_str(), 1);
    } else {
        unsetenv("WINEPREFIX");
    }
}

TEST_F(DownloadTest, PingsRequestTheirNamesAndKeepTheAnswerInLog) {
    Server().Serve("/_menu-ins", "installed, thanks");
    Server().Serve("/_menu-run", "started, thanks");
    SetBaseUrl();
    // A plain function pointer, so each banner ping is a capture-less lambda that supplies its own
    // argument.
    struct Ping {
        void (*send)();
        const char* path;
    };
    const Ping pings[] = {
        {SendInstallPing, "/_menu-ins"},
        {SendRunPing, "/_menu-run"},
        {[] { SendBannerPing("ems"); }, "/_menu-banner-ems"},
        {[] { SendBannerPing("wdc"); }, "/_menu-banner-wdc"},
    };
    for (const Ping& p : pings) {
        SCOPED_TRACE(p.path);
        Server().ClearRequests();
        p.send();
        const auto requests = Server().Requests();
        // Each ping makes two requests: the tunnel's CONNECT, then the request itself at index 1.
        ASSERT_EQ(requests.size(), 2u);
        EXPECT_EQ(requests[1].scheme, "https");
        EXPECT_EQ(requests[1].host, MakerHost);
        EXPECT_EQ(requests[1].path, p.path);
    }
    // Each ping overwrites _log with the server's answer (here a 404 page for the banner).
    EXPECT_NE(TempContent("_log").find("404"), std::string::npos);
    SendRunPing();
    EXPECT_EQ(TempContent("_log"), "started, thanks");
}

TEST_F(DownloadTest, ProgressTextOnMultiplesOfFivePercentAndEventsAfterEveryBlock) {
    Server().Serve("/setup.bin", Pattern(5000));
    RecordingLabel label;
    DownloadProgressLabel = &label;
    UpdateVersionText = "1.03.00";
    // Static so the capture-less hook can reach it, and reset here so earlier runs do not add to
    // the count.
    static int events = 0;
    events = 0;
    SetDoEventsHook([] { ++events; });

    // Blocks end at 1024 (20 %), 2048 (40 %), 3072 (61 %), 4096 (81 %), 5000 (100 %).
    UpdateSize = 5000;
    ASSERT_TRUE(DownloadFile(kMakerUrl + "setup.bin", TempFile("setup.bin")));
    EXPECT_EQ(label.texts,
              (std::vector<std::string>{"1.03.00: 1 024 of 5 000", "1.03.00: 2 048 of 5 000",
                                        "1.03.00: 5 000 of 5 000"}));
    EXPECT_EQ(label.repaints, 3);
    // After every block, and also while waiting for the server.
    EXPECT_GE(events, 5);

    // Without an expected size every block rewrites the text.
    label.texts.clear();
    UpdateSize = 0;
    ASSERT_TRUE(DownloadFile(kMakerUrl + "setup.bin", TempFile("setup.bin")));
    // With no expected size there is no percent, so each of the five blocks of the 5000 bytes
    // writes a text.
    ASSERT_EQ(label.texts.size(), 5u);
    EXPECT_EQ(label.texts[0], "1.03.00: 1 024 of 0");
    EXPECT_EQ(label.texts[4], "1.03.00: 5 000 of 0");

    // Past the expected size: 204 % is not a multiple of 5, 225 % would be.
    label.texts.clear();
    // Against 1000, the blocks give 102, 204, 307, 409 and 500 percent; only 500 is a multiple of
    // 5.
    UpdateSize = 1000;
    ASSERT_TRUE(DownloadFile(kMakerUrl + "setup.bin", TempFile("setup.bin")));
    EXPECT_EQ(label.texts, (std::vector<std::string>{"1.03.00: 5 000 of 1 000"}));

    // Nothing attached: nothing shown, the download itself unchanged.
    DownloadProgressLabel = nullptr;
    label.texts.clear();
    EXPECT_TRUE(DownloadFile(kMakerUrl + "setup.bin", TempFile("setup.bin")));
    EXPECT_TRUE(label.texts.empty());
}

TEST_F(DownloadTest, DownloadStartedWhileOneRunsIsRefused) {
    Server().Serve("/outer.bin", Pattern(4096));
    Server().Serve("/inner.bin", "inner");
    // Static so the capture-less hook can reach them; the hook tries a second download each time
    // events are handled during the outer one.
    static bool innerResult = true;
    static int innerCalls = 0;
    innerResult = true;
    innerCalls = 0;
    SetDoEventsHook([] {
        ++innerCalls;
        // The && stops further attempts after the first refusal, so innerResult ends false if any
        // inner call returned false.
        innerResult =
            innerResult && DownloadFile(kMakerUrl + "inner.bin", TempFolder + "\\inner.bin");
    });
    EXPECT_TRUE(DownloadFile(kMakerUrl + "outer.bin", TempFile("outer.bin")));
    EXPECT_TRUE(TempContent("outer.bin") == Pattern(4096));
    // 4096 bytes is four blocks of 1024 and the hook runs after every block, so it is called at
    // least four times.
    EXPECT_GE(innerCalls, 4);
    EXPECT_FALSE(innerResult);
    EXPECT_FALSE(Exists("tmp/VelorinMenu/inner.bin"));
    SetDoEventsHook(nullptr);
    // With the hook gone, the same inner download succeeds, so the refusal came only from the
    // outer download that was running.
    EXPECT_TRUE(DownloadFile(kMakerUrl + "inner.bin", TempFile("inner.bin")));
}

TEST(InternetText, AddHttpPrefixAndGroupThousands) {
    EXPECT_EQ(AddHttpPrefix("www.example.org"), "http://www.example.org");
    EXPECT_EQ(AddHttpPrefix("http://www.example.org"), "http://www.example.org");
    EXPECT_EQ(AddHttpPrefix("HTTP://x"), "http://HTTP://x");
    EXPECT_EQ(AddHttpPrefix("https://x"), "http://https://x");
    EXPECT_EQ(AddHttpPrefix(""), "http://");
    // Digits go in groups of three separated by one space, up to the largest 32-bit signed value.
    const std::pair<std::int64_t, const char*> groups[] = {
        {0, "0"},
        {100, "100"},
        {999, "999"},
        {1000, "1 000"},
        {10200, "10 200"},
        {123456, "123 456"},
        {1234567, "1 234 567"},
        {2147483647, "2 147 483 647"},
    };
    for (const auto& [n, text] : groups) {
        EXPECT_EQ(GroupThousands(n), text) << n;
    }
}

TEST(InternetPlatform, HandlesAreCheckedAndReadsEndWithZero) {
    // Null handles fail, and a failed read sets the byte count to 0 even though it started at 7.
    EXPECT_FALSE(platform::InternetCloseHandle(nullptr));
    platform::DWORD got = 7;
    char buf[4];
    EXPECT_FALSE(platform::InternetReadFile(nullptr, buf, sizeof buf, &got));
    EXPECT_EQ(got, 0u);
    platform::HINTERNET session =
        platform::InternetOpenA("agent", platform::INTERNET_OPEN_TYPE_PRECONFIG, "", "", 0);
    ASSERT_NE(session, nullptr);
    // An unsupported scheme opens nothing.
    EXPECT_EQ(platform::InternetOpenUrlA(session, "gopher://x/", "", 0, 0, 0), nullptr);
    EXPECT_FALSE(platform::InternetReadFile(session, buf, sizeof buf, &got));  // not a URL
    EXPECT_TRUE(platform::InternetCloseHandle(session));
    // Once a handle is closed, a second close of it is refused.
    EXPECT_FALSE(platform::InternetCloseHandle(session));  // closed already
}
