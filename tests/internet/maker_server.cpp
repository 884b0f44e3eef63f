/*
 * Runs the test's web server as a child Python process and drives it only through files in a
 * private temporary folder. The server writes its port there once it listens, serves files from
 * the www folder beneath it, reads its rules from the behaviour file and appends one tab-separated
 * line per request to requests.log. Start must succeed before the other members are used, since
 * they all build paths from the folder it creates. Start also points the proxy variables and the
 * certificate file at the server and saves the old values. Stop puts those values back, ends the
 * child and deletes the folder, and it also undoes a failed Start.
 */
#include "tests/internet/maker_server.h"

#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

extern char** environ;

namespace fs = std::filesystem;

namespace {

// All of these are cleared before three are set again, so no inherited variable such as all_proxy
// or no_proxy can route a download past the server.
const char* const kProxyVariables[] = {"http_proxy", "https_proxy",   "HTTPS_PROXY",
                                       "all_proxy",  "ALL_PROXY",     "no_proxy",
                                       "NO_PROXY",   "SSL_CERT_FILE", "SSL_CERT_DIR"};

std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

}  // namespace

bool MakerServer::Start() {
    std::string tmpl = (fs::temp_directory_path() / "vm-maker-XXXXXX").string();
    if (mkdtemp(tmpl.data()) == nullptr) {
        return false;
    }
    folder_ = tmpl;
    const std::string python = VM_PYTHON3;
    const std::string script = VM_MAKER_SERVER_SCRIPT;
    const std::string host = "www.velorinmenu.com";
    // The server ends with this process even when it dies without stopping it (an X error
    // that ends a test): a server left running would hold ctest's output pipe open forever.
    std::string parent = std::to_string(getpid());
    // The server gets the folder, the host it answers for and this process's id, in that order.
    char* argv[] = {const_cast<char*>(python.c_str()),
                    const_cast<char*>(script.c_str()),
                    folder_.data(),
                    const_cast<char*>(host.c_str()),
                    parent.data(),
                    nullptr};
    pid_t pid = -1;
    // environ still holds the environment from before Start changes the proxy variables, and the
    // child inherits it.
    if (posix_spawn(&pid, python.c_str(), nullptr, nullptr, argv, environ) != 0) {
        return false;
    }
    pid_ = pid;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!fs::exists(folder_ + "/port")) {
        // Gives up after 20 seconds, or at once if waitpid reports that the child has already
        // exited.
        if (std::chrono::steady_clock::now() > deadline || waitpid(pid_, nullptr, WNOHANG) != 0) {
            Stop();
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    port_ = std::atoi(ReadAll(folder_ + "/port").c_str());

    for (const char* name : kProxyVariables) {
        const char* old = std::getenv(name);
        // A present value is stored with a leading '=' so an empty value stays distinct from an
        // unset one; Stop skips that sign with + 1.
        savedEnv_.emplace_back(name, old != nullptr ? std::string("=") + old : std::string());
        unsetenv(name);
    }
    const std::string proxy = "http://127.0.0.1:" + std::to_string(port_);
    setenv("http_proxy", proxy.c_str(), 1);
    setenv("https_proxy", proxy.c_str(), 1);
    setenv("SSL_CERT_FILE", CaFile().c_str(), 1);
    return true;
}

void MakerServer::Stop() {
    for (const auto& [name, value] : savedEnv_) {
        if (value.empty()) {
            unsetenv(name.c_str());
        } else {
            setenv(name.c_str(), value.c_str() + 1, 1);
        }
    }
    savedEnv_.clear();
    if (pid_ > 0) {
        kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }
    if (!folder_.empty()) {
        std::error_code ec;
        fs::remove_all(folder_, ec);
        folder_.clear();
    }
}

// The zeroed address asks for port 0, so the system picks a free port, which getsockname reads
// back before the socket closes.
std::string MakerServer::RefusingProxy() {
    // A port that was just free and is closed again: connecting to it is refused.
    const int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    bind(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    getsockname(s, reinterpret_cast<sockaddr*>(&addr), &len);
    close(s);
    return "http://127.0.0.1:" + std::to_string(ntohs(addr.sin_port));
}

void MakerServer::Serve(const std::string& path, const std::string& content) const {
    // Leading slashes are dropped because joining an absolute path onto a path replaces it instead
    // of appending to it.
    const fs::path file = fs::path(folder_) / "www" / path.substr(path.find_first_not_of('/'));
    fs::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(content.data(), static_cast<std::streamsize>(content.size()));
}

void MakerServer::SetBehaviour(const std::string& rules) const {
    // Written to a side file and then renamed, so the server never reads half-written rules.
    std::ofstream(folder_ + "/behaviour.tmp", std::ios::trunc) << rules << "\n";
    fs::rename(folder_ + "/behaviour.tmp", folder_ + "/behaviour");
}

std::vector<RecordedRequest> MakerServer::Requests() const {
    std::vector<RecordedRequest> out;
    std::istringstream in(ReadAll(folder_ + "/requests.log"));
    std::string line;
    while (std::getline(in, line)) {
        std::vector<std::string> f;
        std::size_t from = 0;
        for (;;) {
            const std::size_t tab = line.find('\t', from);
            f.push_back(line.substr(from, tab - from));
            if (tab == std::string::npos) {
                break;
            }
            from = tab + 1;
        }
        // Lines without exactly seven tab-separated fields are skipped.
        if (f.size() == 7) {
            out.push_back({f[0], f[1], f[2], f[3], f[4], f[5], f[6]});
        }
    }
    return out;
}

void MakerServer::ClearRequests() const {
    std::error_code ec;
    fs::remove(folder_ + "/requests.log", ec);
}
