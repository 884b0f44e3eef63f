// Checks language files the way the program reads them, for translators.
#pragma once
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

struct LngFinding {
    int Line;  // 0 when the finding belongs to the whole file
    bool Error;
    std::string Text;
};

// Every problem of one file's bytes, in the order of their lines.
std::vector<LngFinding> CheckLanguageText(std::string_view bytes);

// Checks each file (host paths) and reports "file:line: error: ..." to out. Returns 0 when no
// file has an error, 1 otherwise (also for a file that cannot be read).
int RunLngCheck(const std::vector<std::string>& files, std::ostream& out);
