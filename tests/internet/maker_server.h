// The maker's server for tests and benchmarks: maker_server.py on loopback, reached only as
// the proxy that the standard proxy variables name, with its test authority trusted through
// SSL_CERT_FILE. The environment is restored when the server stops.
#pragma once
#include <string>
#include <vector>

struct RecordedRequest {
    std::string method, scheme, host, path, agent, cacheControl, pragma;
};

class MakerServer {
  public:
    MakerServer() = default;
    ~MakerServer() { Stop(); }
    MakerServer(const MakerServer&) = delete;
    MakerServer& operator=(const MakerServer&) = delete;

    // Starts the server in a fresh folder and points the proxy variables and SSL_CERT_FILE
    // at it. False when it did not come up within a few seconds.
    bool Start();
    void Stop();

    int Port() const { return port_; }
    std::string Folder() const { return folder_; }
    std::string CaFile() const { return folder_ + "/ca.pem"; }
    // A proxy URL that nothing listens on: every connection is refused.
    static std::string RefusingProxy();

    // Serves content under path ("/_updates.dat").
    void Serve(const std::string& path, const std::string& content) const;
    // Rules "PATH MODE", one per line (see maker_server.py); empty: everything normal.
    void SetBehaviour(const std::string& rules) const;
    std::vector<RecordedRequest> Requests() const;
    void ClearRequests() const;

  private:
    int pid_ = -1;
    int port_ = 0;
    std::string folder_;
    std::vector<std::pair<std::string, std::string>> savedEnv_;
};
