// File tests and the byte-wise line reader.
#pragma once
#include <string>

#include "platform/file_io.h"

// The path last given to FileExists, found or not.
extern std::string LastTestedPath;

// True when the path names a file that can be opened for reading; remembers the path.
bool FileExists(const std::string& path);

// One line of at most 254 characters read byte by byte up to its line feed, without its
// CR LF. A longer line comes back empty in pieces of 256 bytes; a last line without a line
// feed is never returned.
std::string ReadTextLine(platform::InputFile& file);

// Hook around long operations; does nothing.
void SetBusy(bool busy);

// Forgets LastTestedPath and the window's event hook.
void ResetMiscState();
