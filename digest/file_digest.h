// The MD5 digest (RFC 1321) of a whole file, with progress shown in a label.
#pragma once
#include <cstdint>
#include <string>

namespace platform {
class ProgressLabel;
}

// Where the digest writes its progress (message DigestProgressMessage with the percentage);
// nothing is written while no label is attached.
extern platform::ProgressLabel* DigestProgressLabel;
extern std::int16_t DigestProgressMessage;

// 32 hexadecimal characters in capitals, or the empty text on any failure (missing or
// unreadable file, 2^29 bytes or more).
std::string FileDigest(const std::string& path);

void ResetDigestState();
