// An update published the way the maker is told to publish it: the setup and its list made by
// publish_updates, the folder served by nginx over https with the guide's server block, and
// the program itself (installed, when the build has install rules) on a private X display
// finding the update under the maker's real host name, downloading it, verifying it and
// starting it. The program reaches nginx only through a tunnelling proxy on loopback.
#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "catalogue/link_sites.h"
#include "tests/internet/maker_server.h"
#include "tests/publish/nginx_site.h"
#include "tests/support/menu_on_x.h"
#include "tests/support/temp_tree.h"
#include "tests/support/x_session.h"

namespace fs = std::filesystem;

namespace {

// What the menu downloads: the Linux build's setup, the Debian package. The Windows build's
// setup is published beside it and must be left alone.
const char kSetupName[] = "velorinmenu_1.03.00_amd64.deb";
const char kWindowsSetupName[] = "VelorinMenu-1.03.00-setup.exe";

// The new version's setup: a small program that leaves a mark saying which setup it is
// (tag) and where it was started from.
std::string SetupProgram(const std::string& tag, const std::string& marker) {
    return "#!/bin/sh\nprintf '%s %s\\n' '" + tag + "' \"$0\" > '" + marker + ".part' && mv '" +
           marker + ".part' '" + marker + "'\n";
}

int RunQuietly(const std::vector<std::string>& args) {
    const pid_t pid = SpawnProgram(args);
    int status = 0;
    if (pid <= 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) {
        return -1;
    }
    return WEXITSTATUS(status);
}

// The paths the program asked the site for, in order, without the protocol.
std::vector<std::string> Paths(const std::vector<SiteRequest>& requests) {
    std::vector<std::string> paths;
    for (const SiteRequest& r : requests) {
        const std::size_t from = r.request.find(' ') + 1;
        paths.push_back(r.request.substr(0, from) +
                        r.request.substr(from, r.request.find(' ', from) - from));
    }
    return paths;
}

class PublishedUpdateTest : public TempTreeTest {
  protected:
    static void SetUpTestSuite() {
        std::string tmpl = (fs::temp_directory_path() / "vm-publish-XXXXXX").string();
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
        suite_ = tmpl;
        ASSERT_TRUE(session_.Start()) << "Xvfb and openbox are needed";
        std::string why;
        ASSERT_TRUE(site_.Start(suite_ + "/site", VM_PUBLISHING_DOC, why)) << why;
        proxy_ = new MakerServer;
        ASSERT_TRUE(proxy_->Start());
        // Installed as a user's system would have it when the build can install itself.
        ASSERT_EQ(RunQuietly({VM_CMAKE, "--install", VM_BUILD_DIR, "--prefix", suite_ + "/usr"}), 0)
            << "cmake --install failed";
        menu_command_ = fs::exists(suite_ + "/usr/bin/velorinmenu")
                            ? suite_ + "/usr/bin/velorinmenu"
                            : VM_MENU_BINARY;
        std::cout << "program under test: " << menu_command_ << "\n";
    }
    static void TearDownTestSuite() {
        delete proxy_;
        proxy_ = nullptr;
        site_.Stop();
        session_.Stop();
        std::error_code ec;
        fs::remove_all(suite_, ec);
    }

    void SetUp() override {
        TempTreeTest::SetUp();
        ASSERT_NE(proxy_, nullptr);
        // The proxy only tunnels to nginx, and only the site's authority is trusted: an
        // answer that did not come from nginx fails the program's certificate check.
        proxy_->SetBehaviour("CONNECT forward-" + std::to_string(site_.Port()));
        proxy_->ClearRequests();
        SetEnv("SSL_CERT_FILE", site_.CaFile());
        SuppressDbusLeakReports();
        SetEnv("PULSE_SERVER", "unix:" + Native("no-pulse"));
        // The desktop opens a downloaded package (a document: it is not executable) with the
        // package installer registered for its type: here the shell, so that the published
        // "package", a script, leaves its mark. Windows setups would be opened the same way.
        SetEnv("XDG_CONFIG_DIRS", Native("etc-xdg"));
        SetEnv("XDG_DATA_DIRS", Native("share"));
        WriteFile("share/mime/globs2",
                  "50:application/x-ms-dos-executable:*.exe\n"
                  "50:application/vnd.debian.binary-package:*.deb\n");
        WriteFile("share/applications/vm-setup.desktop",
                  "[Desktop Entry]\nType=Application\nName=Setup\nExec=/bin/sh %f\n");
        WriteFile("etc-xdg/mimeapps.list",
                  "[Default Applications]\napplication/x-ms-dos-executable=vm-setup.desktop\n"
                  "application/vnd.debian.binary-package=vm-setup.desktop\n");
        logged_ = site_.Requests().size();
        fs::remove_all(site_.Root());
        fs::create_directories(site_.Root());
    }
    void TearDown() override {
        menu_.Stop();
        TempTreeTest::TearDown();
    }

    // Publishes setup as version 1.03.00 of the menu's Linux build, beside its Windows build
    // (a setup that would leave a mark too) and another product, as the guide says: empty
    // ping files, the setups under their names, then the tool writes the list.
    void Publish(const std::string& setup) {
        const std::string www = site_.Root();
        for (const char* ping :
             {"_menu-ins", "_menu-run", "_menu-banner-ems", "_menu-banner-wdc"}) {
            std::ofstream(www + "/" + ping);
        }
        std::ofstream(www + "/" + kSetupName, std::ios::binary) << setup;
        std::ofstream(www + "/" + kWindowsSetupName, std::ios::binary)
            << SetupProgram("windows", Native("setup-ran"));
        std::ofstream(www + "/other-2.0-setup.exe", std::ios::binary) << "another program";
        std::ofstream(suite_ + "/site/PRODUCTS")
            << "# product  version  setup\n2 20000 www/other-2.0-setup.exe\n4 1.03.00 www/"
            << kWindowsSetupName << "\n104 1.03.00 www/" << kSetupName << "\n";
        ASSERT_EQ(
            RunQuietly({VM_PUBLISH_UPDATES, suite_ + "/site/PRODUCTS", www + "/_updates.dat"}), 0);
    }

    // The requests the site logged since the test began.
    std::vector<SiteRequest> NewRequests() const {
        std::vector<SiteRequest> all = site_.Requests();
        return {all.begin() + static_cast<std::ptrdiff_t>(logged_), all.end()};
    }

    // Starts the program, opens the panel and clicks the update button.
    void ClickUpdate() {
        ASSERT_TRUE(menu_.Start({menu_command_})) << "the emblem did not appear";
        platform::Point open{};
        ASSERT_TRUE(menu_.Open(open)) << "the panel did not open";
        ASSERT_TRUE(MenuOnX::ClickAt({open.x + 199 + 3, open.y + 57 + 3}));
    }

    static inline std::string suite_;
    static inline XSession session_;
    static inline NginxSite site_;
    static inline MakerServer* proxy_ = nullptr;
    static inline std::string menu_command_;
    std::size_t logged_ = 0;
    MenuOnX menu_{session_};
};

TEST_F(PublishedUpdateTest, PublishedSetupIsFoundDownloadedVerifiedAndStarted) {
    Publish(SetupProgram("genuine", Native("setup-ran")));
    ClickUpdate();
    ASSERT_TRUE(Eventually([&] { return Exists("setup-ran"); }, 30000))
        << "the published setup was not started";
    EXPECT_EQ(ReadFile("setup-ran"), "genuine " + Native("tmp/VelorinMenu/") + kSetupName + "\n");
    int status = -1;
    ASSERT_TRUE(menu_.Exited(status, 15000)) << "the menu did not quit after starting the setup";
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

    // Everything came from nginx, asked for fresh, and answered as the guide says.
    const std::vector<SiteRequest> requests = NewRequests();
    EXPECT_EQ(Paths(requests), (std::vector<std::string>{"GET /_menu-run", "GET /_updates.dat",
                                                         std::string("GET /") + kSetupName}));
    for (const SiteRequest& r : requests) {
        EXPECT_EQ(r.status, 200) << r.request;
        EXPECT_EQ(r.agent, "VelorinMenu") << r.request;
        EXPECT_EQ(r.cacheControl, "no-cache") << r.request;
        EXPECT_EQ(r.sentType, "application/octet-stream") << r.request;
        EXPECT_EQ(r.sentCaching, "no-cache") << r.request;
    }
    // All of them through tunnels to the maker's host (one session may carry several
    // requests), none answered by the proxy.
    std::vector<std::string> tunnels;
    for (const RecordedRequest& r : proxy_->Requests()) {
        tunnels.push_back(r.method + " " + r.host);
    }
    ASSERT_FALSE(tunnels.empty());
    EXPECT_LE(tunnels.size(), 3u);
    EXPECT_EQ(tunnels, std::vector<std::string>(tunnels.size(), "CONNECT www.velorinmenu.com"));
}

TEST_F(PublishedUpdateTest, SetupChangedAfterPublishingIsDownloadedButNeverStarted) {
    Publish(SetupProgram("genuine", Native("setup-ran")));
    // Rebuilt and uploaded without running the tool again: same size, other bytes.
    std::ofstream(site_.Root() + "/" + kSetupName, std::ios::binary | std::ios::trunc)
        << SetupProgram("changed", Native("setup-ran"));
    ClickUpdate();
    const std::string setupRequest = std::string("GET /") + kSetupName;
    ASSERT_TRUE(Eventually(
        [&] {
            const std::vector<SiteRequest> requests = NewRequests();
            return !requests.empty() && Paths(requests).back() == setupRequest &&
                   requests.back().status == 200;
        },
        30000))
        << "the setup was not downloaded";
    ASSERT_TRUE(Eventually([&] { return Exists("tmp/VelorinMenu/" + std::string(kSetupName)); }));
    // Time enough for the digest and a start, had there been one.
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    EXPECT_FALSE(Exists("setup-ran")) << ReadFile("setup-ran");
    EXPECT_TRUE(menu_.Running()) << "the menu ended";
    EXPECT_EQ(ReadFile("tmp/VelorinMenu/" + std::string(kSetupName)),
              SetupProgram("changed", Native("setup-ran")));
}

TEST_F(PublishedUpdateTest, GuideServerListsNothingAndTakesOnlyReads) {
    Publish("setup");
    struct Case {
        const char* method;
        const char* path;
        int status;
    };
    const Case cases[] = {
        {"GET", "/_updates.dat", 200},  {"HEAD", "/_menu-run", 200}, {"GET", "/", 403},
        {"POST", "/_updates.dat", 403}, {"PUT", "/_menu-run", 403},
    };
    const std::string resolve =
        "www.velorinmenu.com:" + std::to_string(site_.Port()) + ":127.0.0.1";
    for (const Case& c : cases) {
        const std::string url =
            "https://www.velorinmenu.com:" + std::to_string(site_.Port()) + c.path;
        const std::string method = c.method;
        RunQuietly({"curl", "-sS", "--noproxy", "*", "--cacert", site_.CaFile(), "--resolve",
                    resolve, method == "HEAD" ? "-I" : "-X" + method, "-o", "/dev/null", url});
    }
    const std::vector<SiteRequest> requests = NewRequests();
    ASSERT_EQ(requests.size(), std::size(cases));
    for (std::size_t i = 0; i < requests.size(); ++i) {
        EXPECT_EQ(Paths({requests[i]})[0], std::string(cases[i].method) + " " + cases[i].path);
        EXPECT_EQ(requests[i].status, cases[i].status) << requests[i].request;
    }
}

// The panel's links that the maker's host forwards: the guide lists each one with where it
// leads, and the guide's server sends the browser there.
TEST_F(PublishedUpdateTest, GuideServerForwardsEveryLinkThePanelSendsThroughIt) {
    std::ifstream in(VM_PUBLISHING_DOC);
    const std::string guide((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<LinkSite> links(VendorSites.begin(), VendorSites.end());
    links.insert(links.end(), BannerSites.begin(), BannerSites.end());
    int forwarded = 0;
    for (const LinkSite& link : links) {
        if (link.host != nullptr) {
            continue;
        }
        ++forwarded;
        const std::string path = link.makerPath;
        SCOPED_TRACE(path);
        const std::size_t row = guide.find("| `" + path + "` |");
        ASSERT_NE(row, std::string::npos) << "the guide does not list it";
        const std::string line = guide.substr(row, guide.find('\n', row) - row);
        const std::size_t cell = line.rfind("| `") + 3;
        const std::string target = line.substr(cell, line.find('`', cell) - cell);
        ASSERT_EQ(target.rfind("https://", 0), 0u) << line;

        const std::string port = std::to_string(site_.Port());
        const std::string command = "curl -sS --noproxy '*' --cacert '" + site_.CaFile() +
                                    "' --resolve www.velorinmenu.com:" + port +
                                    ":127.0.0.1 -o /dev/null -w '%{http_code} %{redirect_url}' "
                                    "https://www.velorinmenu.com:" +
                                    port + path;
        FILE* pipe = popen(command.c_str(), "r");
        ASSERT_NE(pipe, nullptr);
        std::string answer;
        char buffer[512];
        while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) {
            answer += buffer;
        }
        pclose(pipe);
        EXPECT_EQ(answer, "302 " + target);
    }
    EXPECT_EQ(forwarded, 5);
}

}  // namespace
