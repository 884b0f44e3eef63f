// Where the running test program lies (the other test programs are built beside it), and a
// number that no other test program running at the same time has.
#pragma once
#include <filesystem>
#include <string>

std::filesystem::path OwnFolder();
unsigned long RunNumber();

// A symbolic link to a file (which need not exist); false when none can be made here.
bool MakeFileLink(const std::filesystem::path& link, const std::filesystem::path& target);

// A new, empty folder of the test's own in the temporary folder, named after `purpose`; never
// one an earlier run left behind (a started program may still hold files in that one).
std::filesystem::path FreshFolder(const std::string& purpose);
