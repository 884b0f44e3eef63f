#include "digest/file_digest.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <vector>

#include "lang/lang_text.h"
#include "platform/file_io.h"
#include "platform/process.h"
#include "platform/progress_label.h"

platform::ProgressLabel* DigestProgressLabel = nullptr;
std::int16_t DigestProgressMessage = 9;

namespace {

// The byte count and the bit length are 32-bit quantities, so 2^29 bytes is the first size
// that cannot be digested.
constexpr std::uint64_t kSizeLimit = std::uint64_t{1} << 29;

// The file is fed to MD5 in 64-byte pieces but read in large chunks (a multiple of 64), so
// a read costs one system call per chunk rather than per piece.
constexpr std::size_t kChunkSize = 256 * 1024;
static_assert(kChunkSize % 64 == 0);

constexpr double kProgressInterval = 0.5;
constexpr std::size_t kBlocksPerClockCheck = 64;

// The MD5 state of the one computation running; reset at the start of each call.
std::uint32_t Md5Words[4];
unsigned char Md5Block[64];
std::uint32_t Md5ByteCount;
double LastProgressTime;

inline std::uint32_t LoadLittle32(const unsigned char* p) {
    if constexpr (std::endian::native == std::endian::little) {
        std::uint32_t v;
        std::memcpy(&v, p, 4);
        return v;
    } else {
        return std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 | std::uint32_t{p[2]} << 16 |
               std::uint32_t{p[3]} << 24;
    }
}

// The four auxiliary functions. F and G are written in the equivalent forms with one
// operation less than RFC 1321's (x & y) | (~x & z) and (x & z) | (y & ~z).
inline std::uint32_t F(std::uint32_t x, std::uint32_t y, std::uint32_t z) {
    return z ^ (x & (y ^ z));
}
inline std::uint32_t G(std::uint32_t x, std::uint32_t y, std::uint32_t z) {
    return y ^ (z & (x ^ y));
}
inline std::uint32_t H(std::uint32_t x, std::uint32_t y, std::uint32_t z) {
    return x ^ y ^ z;
}
inline std::uint32_t I(std::uint32_t x, std::uint32_t y, std::uint32_t z) {
    return y ^ (x | ~z);
}

#define MD5_STEP(f, a, b, c, d, k, t, s) a = b + std::rotl(a + f(b, c, d) + x[k] + (t), s)

// Applies the block transformation of RFC 1321 to count consecutive 64-byte blocks.
void Md5Transform(const unsigned char* blocks, std::size_t count) {
    std::uint32_t a0 = Md5Words[0], b0 = Md5Words[1], c0 = Md5Words[2], d0 = Md5Words[3];
    for (; count > 0; --count, blocks += 64) {
        std::uint32_t x[16];
        for (int i = 0; i < 16; ++i) {
            x[i] = LoadLittle32(blocks + 4 * i);
        }
        std::uint32_t a = a0, b = b0, c = c0, d = d0;

        MD5_STEP(F, a, b, c, d, 0, 0xd76aa478, 7);
        MD5_STEP(F, d, a, b, c, 1, 0xe8c7b756, 12);
        MD5_STEP(F, c, d, a, b, 2, 0x242070db, 17);
        MD5_STEP(F, b, c, d, a, 3, 0xc1bdceee, 22);
        MD5_STEP(F, a, b, c, d, 4, 0xf57c0faf, 7);
        MD5_STEP(F, d, a, b, c, 5, 0x4787c62a, 12);
        MD5_STEP(F, c, d, a, b, 6, 0xa8304613, 17);
        MD5_STEP(F, b, c, d, a, 7, 0xfd469501, 22);
        MD5_STEP(F, a, b, c, d, 8, 0x698098d8, 7);
        MD5_STEP(F, d, a, b, c, 9, 0x8b44f7af, 12);
        MD5_STEP(F, c, d, a, b, 10, 0xffff5bb1, 17);
        MD5_STEP(F, b, c, d, a, 11, 0x895cd7be, 22);
        MD5_STEP(F, a, b, c, d, 12, 0x6b901122, 7);
        MD5_STEP(F, d, a, b, c, 13, 0xfd987193, 12);
        MD5_STEP(F, c, d, a, b, 14, 0xa679438e, 17);
        MD5_STEP(F, b, c, d, a, 15, 0x49b40821, 22);

        MD5_STEP(G, a, b, c, d, 1, 0xf61e2562, 5);
        MD5_STEP(G, d, a, b, c, 6, 0xc040b340, 9);
        MD5_STEP(G, c, d, a, b, 11, 0x265e5a51, 14);
        MD5_STEP(G, b, c, d, a, 0, 0xe9b6c7aa, 20);
        MD5_STEP(G, a, b, c, d, 5, 0xd62f105d, 5);
        MD5_STEP(G, d, a, b, c, 10, 0x02441453, 9);
        MD5_STEP(G, c, d, a, b, 15, 0xd8a1e681, 14);
        MD5_STEP(G, b, c, d, a, 4, 0xe7d3fbc8, 20);
        MD5_STEP(G, a, b, c, d, 9, 0x21e1cde6, 5);
        MD5_STEP(G, d, a, b, c, 14, 0xc33707d6, 9);
        MD5_STEP(G, c, d, a, b, 3, 0xf4d50d87, 14);
        MD5_STEP(G, b, c, d, a, 8, 0x455a14ed, 20);
        MD5_STEP(G, a, b, c, d, 13, 0xa9e3e905, 5);
        MD5_STEP(G, d, a, b, c, 2, 0xfcefa3f8, 9);
        MD5_STEP(G, c, d, a, b, 7, 0x676f02d9, 14);
        MD5_STEP(G, b, c, d, a, 12, 0x8d2a4c8a, 20);

        MD5_STEP(H, a, b, c, d, 5, 0xfffa3942, 4);
        MD5_STEP(H, d, a, b, c, 8, 0x8771f681, 11);
        MD5_STEP(H, c, d, a, b, 11, 0x6d9d6122, 16);
        MD5_STEP(H, b, c, d, a, 14, 0xfde5380c, 23);
        MD5_STEP(H, a, b, c, d, 1, 0xa4beea44, 4);
        MD5_STEP(H, d, a, b, c, 4, 0x4bdecfa9, 11);
        MD5_STEP(H, c, d, a, b, 7, 0xf6bb4b60, 16);
        MD5_STEP(H, b, c, d, a, 10, 0xbebfbc70, 23);
        MD5_STEP(H, a, b, c, d, 13, 0x289b7ec6, 4);
        MD5_STEP(H, d, a, b, c, 0, 0xeaa127fa, 11);
        MD5_STEP(H, c, d, a, b, 3, 0xd4ef3085, 16);
        MD5_STEP(H, b, c, d, a, 6, 0x04881d05, 23);
        MD5_STEP(H, a, b, c, d, 9, 0xd9d4d039, 4);
        MD5_STEP(H, d, a, b, c, 12, 0xe6db99e5, 11);
        MD5_STEP(H, c, d, a, b, 15, 0x1fa27cf8, 16);
        MD5_STEP(H, b, c, d, a, 2, 0xc4ac5665, 23);

        MD5_STEP(I, a, b, c, d, 0, 0xf4292244, 6);
        MD5_STEP(I, d, a, b, c, 7, 0x432aff97, 10);
        MD5_STEP(I, c, d, a, b, 14, 0xab9423a7, 15);
        MD5_STEP(I, b, c, d, a, 5, 0xfc93a039, 21);
        MD5_STEP(I, a, b, c, d, 12, 0x655b59c3, 6);
        MD5_STEP(I, d, a, b, c, 3, 0x8f0ccc92, 10);
        MD5_STEP(I, c, d, a, b, 10, 0xffeff47d, 15);
        MD5_STEP(I, b, c, d, a, 1, 0x85845dd1, 21);
        MD5_STEP(I, a, b, c, d, 8, 0x6fa87e4f, 6);
        MD5_STEP(I, d, a, b, c, 15, 0xfe2ce6e0, 10);
        MD5_STEP(I, c, d, a, b, 6, 0xa3014314, 15);
        MD5_STEP(I, b, c, d, a, 13, 0x4e0811a1, 21);
        MD5_STEP(I, a, b, c, d, 4, 0xf7537e82, 6);
        MD5_STEP(I, d, a, b, c, 11, 0xbd3af235, 10);
        MD5_STEP(I, c, d, a, b, 2, 0x2ad7d2bb, 15);
        MD5_STEP(I, b, c, d, a, 9, 0xeb86d391, 21);

        a0 += a;
        b0 += b;
        c0 += c;
        d0 += d;
    }
    Md5Words[0] = a0;
    Md5Words[1] = b0;
    Md5Words[2] = c0;
    Md5Words[3] = d0;
}

#undef MD5_STEP

void Md5Reset() {
    Md5Words[0] = 0x67452301;
    Md5Words[1] = 0xefcdab89;
    Md5Words[2] = 0x98badcfe;
    Md5Words[3] = 0x10325476;
    std::memset(Md5Block, 0, sizeof Md5Block);
    Md5ByteCount = 0;
}

// Feeds the last piece (0 to 64 bytes) and applies the finishing step: one 0x80 byte, zero
// bytes up to 56 modulo 64, then the bit length as 64 bits little-endian.
void Md5Finish(const unsigned char* piece, std::size_t length) {
    if (length == 64) {
        Md5Transform(piece, 1);
        Md5ByteCount += 64;
        length = 0;
    }
    std::memset(Md5Block, 0, sizeof Md5Block);
    if (length > 0) {
        std::memcpy(Md5Block, piece, length);
    }
    Md5ByteCount += static_cast<std::uint32_t>(length);
    Md5Block[length] = 0x80;
    if (length >= 56) {
        Md5Transform(Md5Block, 1);
        std::memset(Md5Block, 0, sizeof Md5Block);
    }
    std::uint64_t bits = std::uint64_t{Md5ByteCount} * 8;
    for (int i = 0; i < 8; ++i) {
        Md5Block[56 + i] = static_cast<unsigned char>(bits >> (8 * i));
    }
    Md5Transform(Md5Block, 1);
}

std::string Md5Text() {
    static const char kDigits[] = "0123456789ABCDEF";
    std::string text;
    text.reserve(32);
    for (std::uint32_t word : Md5Words) {
        for (int i = 0; i < 4; ++i) {
            const unsigned byte = (word >> (8 * i)) & 0xff;
            text += kDigits[byte >> 4];
            text += kDigits[byte & 15];
        }
    }
    return text;
}

void ShowProgress(std::uint64_t fileLength) {
    const std::uint64_t percent = 100 * (std::uint64_t{Md5ByteCount} + 1) / fileLength;
    DigestProgressLabel->SetText(LangText(DigestProgressMessage, std::to_string(percent)));
    DigestProgressLabel->Repaint();
    LastProgressTime = platform::ClockSeconds();
}

// Full blocks that end before the end of the file. With a label attached the time is
// checked after every 64 blocks (4 KiB, some microseconds of work) rather than after every
// block: reading the clock costs about as much as a block itself, and a text that comes
// microseconds late is the same text to the eye.
void FeedFullBlocks(const unsigned char* blocks, std::size_t count, std::uint64_t fileLength) {
    if (DigestProgressLabel == nullptr) {
        Md5Transform(blocks, count);
        Md5ByteCount += static_cast<std::uint32_t>(64 * count);
        return;
    }
    while (count > 0) {
        const std::size_t run = std::min<std::size_t>(count, kBlocksPerClockCheck);
        Md5Transform(blocks, run);
        Md5ByteCount += static_cast<std::uint32_t>(64 * run);
        blocks += 64 * run;
        count -= run;
        if (platform::ClockSeconds() - LastProgressTime > kProgressInterval) {
            ShowProgress(fileLength);
        }
    }
}

}  // namespace

std::string FileDigest(const std::string& path) {
    LastProgressTime = platform::ClockSeconds();
    platform::InputFile file;
    if (!file.Open(path)) {
        return "";
    }
    const std::uint64_t length = file.Size();
    if (length >= kSizeLimit) {
        return "";
    }
    Md5Reset();
    if (length == 0) {
        Md5Finish(nullptr, 0);
        return Md5Text();
    }
    std::vector<unsigned char> chunk(
        static_cast<std::size_t>(std::min<std::uint64_t>(kChunkSize, length)));
    std::uint64_t left = length;
    while (left > 0) {
        const std::size_t want =
            static_cast<std::size_t>(std::min<std::uint64_t>(kChunkSize, left));
        // Fewer bytes than the length promised: a read error, or the file shrank meanwhile.
        if (file.Read(chunk.data(), want) != want) {
            return "";
        }
        left -= want;
        std::size_t full = want / 64;
        std::size_t last = want % 64;
        if (left == 0 && last == 0) {
            // The piece that reaches the end is fed as the last input even when it is full.
            --full;
            last = 64;
        }
        FeedFullBlocks(chunk.data(), full, length);
        if (left == 0) {
            Md5Finish(chunk.data() + 64 * full, last);
        }
    }
    return Md5Text();
}

void ResetDigestState() {
    DigestProgressLabel = nullptr;
    DigestProgressMessage = 9;
    Md5Reset();
    LastProgressTime = 0;
}
