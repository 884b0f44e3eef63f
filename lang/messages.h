// The message table of the current language, filled by LoadLanguage.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct MessageRecord {
    // The message number; the file's 8000 to FFFF come out negative.
    std::int16_t Id = 0;
    // Lines separated by single line feeds.
    std::string Text;
};

// Records 1 to MessageCount in ascending order of Id. Element 0 is an unused empty record, so
// Messages[FindMessage(id)] is always a valid index.
extern std::vector<MessageRecord> Messages;
extern std::int32_t MessageCount;

// Index of the record whose Id equals id (binary search), or 0 when there is none.
std::int32_t FindMessage(std::int16_t id);
