// Writing the update list "_updates.dat" that the program reads at every start.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct PublishedProduct {
    std::int16_t Product = 0;
    std::int32_t Version = 0;  // major * 10000 + minor * 100 + revision
    std::int32_t Size = 0;     // the setup's size in bytes
    std::string Digest;        // the setup's MD5 digest, 32 hexadecimal capitals
    std::string Text1;         // free texts, read and passed over by the program
    std::string Text2;
};

// The whole list: count, then per record product, version, extra length 36, size, digest,
// the two texts and two empty blocks, all numbers little-endian. Empty when the list
// cannot be written in the format (too many records, a digest that is not 32 characters,
// a text longer than 32767 bytes).
std::string BuildUpdateList(const std::vector<PublishedProduct>& products);

// "10300" or "1.03.00" as a version number; -1 when it is neither.
std::int32_t ParseVersion(const std::string& text);
