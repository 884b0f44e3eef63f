/*
 * Builds and runs a private nginx for the publishing tests: Start makes a test authority and
 * server certificate with openssl, cuts the nginx block out of the guide and points its
 * placeholders at the site's folder and port, wraps it in a configuration of its own, then starts
 * nginx in the foreground and waits for its pid file. The log format written there puts six
 * tab-separated fields on each access-log line, which Requests splits back into SiteRequest
 * values. Stop ends the process, and the destructor calls it.
 */
#include "tests/publish/nginx_site.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "tests/internet/maker_server.h"
#include "tests/support/menu_on_x.h"
#include "tests/support/x_session.h"

namespace fs = std::filesystem;

namespace {

// A file that cannot be opened reads as an empty string.
std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

void WriteAll(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

// Replaces only the first occurrence, so a placeholder the guide repeats keeps its later copies.
bool Replace(std::string& text, const std::string& from, const std::string& to) {
    const std::size_t at = text.find(from);
    if (at == std::string::npos) {
        return false;
    }
    text.replace(at, from.size(), to);
    return true;
}

// Removes the line holding `part`.
bool RemoveLine(std::string& text, const std::string& part) {
    const std::size_t at = text.find(part);
    if (at == std::string::npos) {
        return false;
    }
    // When the match is on the first line, rfind gives npos and npos + 1 wraps to 0. The erase
    // then starts at the text's start, and with no following newline it runs to the end.
    const std::size_t begin = text.rfind('\n', at) + 1;
    const std::size_t end = text.find('\n', at);
    text.erase(begin, end == std::string::npos ? std::string::npos : end - begin + 1);
    return true;
}

// True only for a child that was started, was waited for and exited normally with status 0.
bool Run(const std::vector<std::string>& args) {
    const pid_t pid = SpawnProgram(args);
    int status = 0;
    return pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status) &&
           WEXITSTATUS(status) == 0;
}

// A test authority and a certificate from it for the maker's host.
bool MakeCertificates(const std::string& dir) {
    // The subjectAltName gives the certificate the maker's host name, which curl and the program
    // check. CA:FALSE keeps it from acting as an authority.
    WriteAll(dir + "/server.ext",
             "subjectAltName=DNS:www.velorinmenu.com\nbasicConstraints=CA:FALSE\n");
    // -nodes leaves the keys unencrypted, so nginx can load them without asking for a passphrase.
    const std::vector<std::string> ec{"-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1",
                                      "-nodes"};
    std::vector<std::string> ca{"openssl", "req", "-x509"};
    ca.insert(ca.end(), ec.begin(), ec.end());
    ca.insert(ca.end(), {"-keyout", dir + "/ca.key", "-out", dir + "/ca.pem", "-days", "2", "-subj",
                         "/CN=Publishing Test CA"});
    std::vector<std::string> request{"openssl", "req"};
    request.insert(request.end(), ec.begin(), ec.end());
    request.insert(request.end(), {"-keyout", dir + "/server.key", "-out", dir + "/server.csr",
                                   "-subj", "/CN=www.velorinmenu.com"});
    // The steps run in order and stop at the first failure: the self-signed authority, then the
    // server key and request, then the request signed by that authority with the extension file.
    return Run(ca) && Run(request) &&
           Run({"openssl", "x509", "-req", "-in", dir + "/server.csr", "-CA", dir + "/ca.pem",
                "-CAkey", dir + "/ca.key", "-CAcreateserial", "-out", dir + "/server.pem", "-days",
                "2", "-extfile", dir + "/server.ext"});
}

// A port of loopback that was free a moment ago.
int FreePort() {
    const std::string url = MakerServer::RefusingProxy();
    return std::stoi(url.substr(url.rfind(':') + 1));
}

}  // namespace

std::string GuideServerBlock(const std::string& guide, int port, const std::string& folder) {
    const std::size_t begin = guide.find("```nginx\n");
    // 9 is the length of "```nginx\n". With no opening fence, end becomes npos too and the result
    // is empty.
    const std::size_t end = begin == std::string::npos ? begin : guide.find("```\n", begin + 9);
    if (end == std::string::npos) {
        return {};
    }
    std::string block = guide.substr(begin + 9, end - begin - 9);
    // The && stops at the first missing placeholder. Any miss empties the result, so a partly
    // rewritten block is never served.
    const bool all =
        Replace(block, "listen 443 ssl", "listen 127.0.0.1:" + std::to_string(port) + " ssl") &&
        RemoveLine(block, "listen [::]:443 ") &&
        Replace(block, "/etc/ssl/velorinmenu/fullchain.pem", folder + "/server.pem") &&
        Replace(block, "/etc/ssl/velorinmenu/privkey.pem", folder + "/server.key") &&
        Replace(block, "/srv/velorinmenu/www", folder + "/www");
    return all ? block : std::string();
}

bool NginxSite::Start(const std::string& folder, const std::string& guidePath, std::string& why) {
    folder_ = folder;
    fs::create_directories(folder_ + "/www");
    fs::create_directories(folder_ + "/temp");
    if (!MakeCertificates(folder_)) {
        why = "openssl could not make the test certificates";
        return false;
    }
    // The port has to be known before the block is rewritten, because its listen line carries it.
    port_ = FreePort();
    const std::string server = GuideServerBlock(ReadAll(guidePath), port_, folder_);
    if (server.empty()) {
        why = "the guide's nginx block lacks a placeholder the test replaces";
        return false;
    }
    // Workers of a root master would switch to a user that cannot read the test's folders.
    const std::string user = geteuid() == 0 ? "user root;\n" : "";
    const std::string temp = folder_ + "/temp/";
    // All paths point into the test's folder, so nginx writes no pid, log or temporary file to its
    // default places.
    WriteAll(folder_ + "/nginx.conf",
             user + "worker_processes 1;\npid " + folder_ + "/nginx.pid;\nerror_log " + folder_ +
                 "/error.log;\nevents { worker_connections 64; }\nhttp {\n"
                 "    log_format menu '$request\\t$status\\t$http_user_agent\\t"
                 "$http_cache_control\\t$sent_http_content_type\\t$sent_http_cache_control';\n"
                 "    access_log " +
                 folder_ +
                 "/access.log menu;\n"
                 "    client_body_temp_path " +
                 temp +
                 "body;\n"
                 "    proxy_temp_path " +
                 temp +
                 "proxy;\n"
                 "    fastcgi_temp_path " +
                 temp +
                 "fastcgi;\n"
                 "    uwsgi_temp_path " +
                 temp +
                 "uwsgi;\n"
                 "    scgi_temp_path " +
                 temp + "scgi;\n" + server + "}\n");
    // "daemon off;" keeps nginx in the foreground, so pid_ is nginx itself and waitpid can see it
    // exit.
    pid_ = SpawnProgram({"nginx", "-p", folder_ + "/", "-c", folder_ + "/nginx.conf", "-e",
                         folder_ + "/error.log", "-g", "daemon off;"});
    if (pid_ <= 0) {
        why = "nginx is needed";
        return false;
    }
    // Listening once it has written its pid; an error in the configuration ends it instead.
    const bool up = Eventually(
        [&] {
            // Reaping an nginx that has already exited sets pid_ to -1, which ends the wait at
            // once.
            if (waitpid(pid_, nullptr, WNOHANG) == pid_) {
                pid_ = -1;
            }
            return pid_ < 0 || fs::exists(folder_ + "/nginx.pid");
        },
        20000);
    // Either a timeout or an exit counts as failure; the error log then shows the reason.
    if (!up || pid_ < 0) {
        why = "nginx did not start: " + ReadAll(folder_ + "/error.log");
        return false;
    }
    return true;
}

void NginxSite::Stop() {
    StopProgram(pid_);
}

std::vector<SiteRequest> NginxSite::Requests() const {
    std::vector<SiteRequest> out;
    std::istringstream in(ReadAll(folder_ + "/access.log"));
    std::string line;
    while (std::getline(in, line)) {
        std::vector<std::string> f;
        std::istringstream fields(line);
        std::string field;
        while (std::getline(fields, field, '\t')) {
            f.push_back(field);
        }
        // Only lines with exactly the six fields of the "menu" format are kept; any other line is
        // skipped.
        if (f.size() == 6) {
            out.push_back({f[0], std::atoi(f[1].c_str()), f[2], f[3], f[4], f[5]});
        }
    }
    return out;
}
