// Paths as the platform hands them back, and special folders.
#pragma once
#include <cstdint>
#include <string>

inline constexpr std::int16_t PathShortForm = 16;
inline constexpr std::int16_t PathNoExtension = 4;

// Quotes removed, one trailing backslash ensured.
std::string AddBackslash(const std::string& path);

// True for a path from the root of a drive ("C:\...") or of the file system ("\..."), with
// either separator. Any other path names whatever lies under that name in the current folder.
bool IsFullPath(const std::string& path);

// Option 16: the short form of an existing path (empty when it does not exist); option 4:
// everything before the last "." of the whole text.
std::string PathPart(std::int16_t options, const std::string& path);

// Folder number -1: the temporary folder without its trailing backslash; any other number:
// that special folder. Empty text when the platform cannot answer.
std::string GetSpecialFolder(std::int32_t folder, bool shortForm);

// Creates one folder level; every error is ignored.
void MakeFolder(const std::string& path);
