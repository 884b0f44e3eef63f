/*
 * Walks the chunks of a RIFF wave held in memory, from just past its 12-byte header, and cuts the
 * sound so that it cannot run long. It remembers the byte rate and block alignment of the "fmt "
 * chunk. At the first "data" chunk, it shortens the data to at most kMaxSoundSeconds of whole
 * frames, resizes the string and patches both the data chunk's size and the RIFF size. A data
 * chunk before any format, a refused format, or a chunk running past the end gives false.
 */
#include "platform/win32/wave_bounds.h"

#include <algorithm>
#include <cstdint>

namespace platform::win32 {

namespace {

// Reads `width` bytes little-endian, from the highest byte down: 44 AC 00 00 gives 0xAC44, which
// is 44100.
std::uint32_t Little(const std::string& bytes, std::size_t at, int width) {
    std::uint32_t value = 0;
    for (int i = width - 1; i >= 0; --i) {
        value = (value << 8) | static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(i)]);
    }
    return value;
}

void PutLittle(std::string& bytes, std::size_t at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) {
        bytes[at + static_cast<std::size_t>(i)] = static_cast<char>((value >> (8 * i)) & 0xff);
    }
}

}  // namespace

bool BoundWave(std::string& wave) {
    if (wave.size() < 12 || wave.compare(0, 4, "RIFF") != 0 || wave.compare(8, 4, "WAVE") != 0) {
        return false;
    }
    std::uint32_t byteRate = 0, blockAlign = 0;
    bool haveFormat = false;
    for (std::size_t at = 12; at + 8 <= wave.size();) {
        const std::uint32_t size = Little(wave, at + 4, 4);
        const std::size_t body = at + 8;
        if (wave.compare(at, 4, "fmt ") == 0) {
            if (size < 16 || body + 16 > wave.size()) {
                return false;
            }
            const std::uint32_t rate = Little(wave, body + 4, 4);
            byteRate = Little(wave, body + 8, 4);
            blockAlign = Little(wave, body + 12, 2);
            if (rate < kMinSampleRate || byteRate == 0 || blockAlign == 0) {
                return false;
            }
            haveFormat = true;
        } else if (wave.compare(at, 4, "data") == 0) {
            if (!haveFormat) {
                return false;
            }
            // What the file holds, at most five seconds, in whole frames.
            std::uint64_t length = std::min<std::uint64_t>(size, wave.size() - body);
            // With a byte rate of 176400, the cap is 882000 bytes; the 64-bit product cannot
            // overflow.
            length = std::min<std::uint64_t>(length, std::uint64_t{kMaxSoundSeconds} * byteRate);
            // A frame cut in half would misalign the samples: with a block alignment of 4, 882002
            // becomes 882000.
            length -= length % blockAlign;
            if (length == 0) {
                return false;
            }
            wave.resize(body + static_cast<std::size_t>(length));
            PutLittle(wave, at + 4, static_cast<std::uint32_t>(length));
            // The RIFF size counts everything after its own size field, so it is the string's
            // length minus the 8 bytes of "RIFF" and that field.
            PutLittle(wave, 4, static_cast<std::uint32_t>(wave.size() - 8));
            return true;
        }
        // Chunks are padded to an even length.
        const std::uint64_t next = std::uint64_t{body} + size + (size & 1);
        if (next > wave.size()) {
            return false;
        }
        at = static_cast<std::size_t>(next);
    }
    return false;
}

}  // namespace platform::win32
