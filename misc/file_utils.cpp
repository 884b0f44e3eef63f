/*
 * Tests files for reading and reads single lines of at most 256 bytes ending in a line feed.
 */
#include "misc/file_utils.h"

#include "misc/do_events.h"
#include "platform/text.h"

std::string LastTestedPath;

bool FileExists(const std::string& path) {
    // Set even when the test fails.
    LastTestedPath = path;
    return platform::CanOpenForReading(path);
}

std::string ReadTextLine(platform::InputFile& file) {
    std::string bytes;
    bytes.reserve(256);
    std::uint8_t b = 0;
    while (bytes.size() < 256 && file.ReadByte(b)) {
        bytes += static_cast<char>(b);
        if (b == 10) {
            break;
        }
    }
    // Lines cut at 256 bytes or by the end of the file come back empty.
    if (bytes.empty() || bytes.back() != '\n' || bytes.size() < 2) {
        return {};
    }
    bytes.resize(bytes.size() - 2);  // CR LF
    return platform::DecodeTextLine(bytes);
}

void SetBusy(bool /*busy*/) {}

void ResetMiscState() {
    LastTestedPath.clear();
    SetDoEventsHook(nullptr);
}
