// The maker's site as the publishing guide tells the maker to serve it: nginx, started by the
// test as its own process on a free loopback port, with a private configuration, pid file,
// logs and temporary folders, serving https for the maker's host name with a certificate from
// a test authority made here. The server block is taken from the guide itself, so the tests
// run what the maker is told to run.
#pragma once
#include <sys/types.h>

#include <string>
#include <vector>

// One line of the site's access log.
struct SiteRequest {
    std::string request;  // "GET /_updates.dat HTTP/1.1"
    int status = 0;
    std::string agent;         // the client's User-Agent
    std::string cacheControl;  // the client's Cache-Control ("-" when none)
    std::string sentType;      // the answer's Content-Type
    std::string sentCaching;   // the answer's Cache-Control
};

class NginxSite {
  public:
    ~NginxSite() { Stop(); }

    // Makes the folder's authority, certificate and configuration and starts nginx serving
    // `Root()`. False, with the reason, when any step fails.
    bool Start(const std::string& folder, const std::string& guidePath, std::string& why);
    void Stop();

    int Port() const { return port_; }
    std::string CaFile() const { return folder_ + "/ca.pem"; }
    std::string Root() const { return folder_ + "/www"; }
    // Every request logged so far.
    std::vector<SiteRequest> Requests() const;

  private:
    std::string folder_;
    pid_t pid_ = -1;
    int port_ = 0;
};

// The nginx block of the guide's text, its placeholders pointed at this site; empty when one
// of them is missing (the guide and the test have drifted apart).
std::string GuideServerBlock(const std::string& guide, int port, const std::string& folder);
