// Where the running test program lies (the other test programs are built beside it), and a
// number that no other test program running at the same time has.
#pragma once
#include <filesystem>

std::filesystem::path OwnFolder();
unsigned long RunNumber();
