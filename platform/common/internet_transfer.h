// What the Internet calls (internet_calls.cpp, the same on both hosts) ask of a backend's
// transport: one http or https transfer at a time per request, its answer waited for in short
// slices so that the calls can run the session's callback between them, and its body handed
// out as it arrives. Each backend implements it over its own transport.
#pragma once
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace platform::common {

// One request as the session and the caller made it.
struct TransferRequest {
    std::string url;  // http:// or https://
    std::string agent;
    std::string headers;               // extra header lines; may be empty
    bool direct = false;               // no proxy at all
    bool reload = false;               // ask for a fresh copy, never a cached one
    std::uint32_t totalTimeoutMs = 0;  // the whole request's limit; 0: none
};

// A transfer under way. Destroying it gives it up: the transport stops it at its next chance.
class Transfer {
  public:
    virtual ~Transfer() = default;

    // Waits at most until `until` for the answer to begin (forBody false) or for bytes to hand
    // out (forBody true); true once that has come or the transfer has ended, so that no more
    // waiting is of use.
    virtual bool Wait(bool forBody, std::chrono::steady_clock::time_point until) = 0;
    // True when the server has begun to answer (and the transfer was not given up).
    virtual bool Begun() = 0;
    // Up to count bytes of what has arrived and was not handed out yet; 0 when none has.
    virtual std::size_t Take(char* out, std::size_t count) = 0;
    // True when the transfer has ended with the whole body.
    virtual bool Whole() = 0;
};

// Starts a transfer; nullptr when none can start.
std::unique_ptr<Transfer> StartTransfer(const TransferRequest& request);

// Whether a file URL's path without a drive ("file:///home/u/x") names one of this host's own
// files (true on Linux; on Windows such a path names nothing).
bool HostHasDrivelessPaths();

}  // namespace platform::common
