// What the menu and its network helper (velorinmenu-net) say to each other over one local
// socket. Internal to the Linux layer's Internet calls.
//
// Menu to helper, one message per request: "id, url, agent, headers, flags, total time-out",
// each number 4 bytes in the machine's order and each text its 4-byte length and bytes.
// Helper to menu, frames: id (4 bytes), kind (1 byte), length (4 bytes), then that many bytes.
#pragma once
#include <cstdint>
#include <cstring>
#include <string>

namespace platform::net_protocol {

// The helper's file name, beside the program's executable.
inline constexpr char HelperName[] = "velorinmenu-net";

// Request flags.
inline constexpr std::uint32_t FlagDirect = 1;  // no proxy at all
inline constexpr std::uint32_t FlagReload = 2;  // ask for a fresh copy

enum Kind : std::uint8_t {
    Begun = 1,   // the server has begun to answer: the URL opens
    Failed = 2,  // nothing to open (unreachable, refused, untrusted, not followed)
    Data = 3,    // a piece of the body
    End = 4,     // the body has ended; one byte: 1 when whole, 0 when broken off
};

inline constexpr std::size_t FrameHeadSize = 9;

inline void PutNumber(std::string& out, std::uint32_t value) {
    char bytes[4];
    std::memcpy(bytes, &value, 4);
    out.append(bytes, 4);
}

inline void PutText(std::string& out, const std::string& text) {
    PutNumber(out, static_cast<std::uint32_t>(text.size()));
    out += text;
}

inline std::uint32_t GetNumber(const char* bytes) {
    std::uint32_t value = 0;
    std::memcpy(&value, bytes, 4);
    return value;
}

inline std::string FrameHead(std::uint32_t id, Kind kind, std::uint32_t length) {
    std::string head;
    PutNumber(head, id);
    head += static_cast<char>(kind);
    PutNumber(head, length);
    return head;
}

}  // namespace platform::net_protocol
