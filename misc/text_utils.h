// Small text routines shared by the whole program. Texts are UTF-8; positions count bytes,
// and every delimiter searched for is ASCII, so byte-wise work is exact.
#pragma once
#include <cstdint>
#include <string>

// Every non-overlapping occurrence of search (never empty) replaced, left to right; the
// search resumes behind each inserted replacement.
std::string ReplaceAll(const std::string& search, const std::string& replacement,
                       const std::string& text);

// «text» with guillemets, else the text between double quotes.
std::string QuoteText(const std::string& text, bool guillemets);

// "YES" or "NO".
std::string YesNo(bool value);

// 10200 gives 1.02.00: first digit, then the second and third, then the last two.
std::string FormatVersion(std::int32_t version);

// Trimmed of spaces at both ends, then cut before the first NUL character.
std::string CutAtNul(const std::string& text);

// Spaces removed at both ends (only the space character).
std::string TrimSpaces(const std::string& text);

// ASCII letters upper-cased; other bytes (UTF-8 sequences too) unchanged.
std::string UpperCase(std::string text);
