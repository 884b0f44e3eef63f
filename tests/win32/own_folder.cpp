/*
 * Gives the folder of the running executable, and the process id as a number for this run.
 */
#include "tests/win32/own_folder.h"

#include <windows.h>

std::filesystem::path OwnFolder() {
    wchar_t self[32768];
    // A null module handle names the running executable; the returned length leaves out the
    // terminating null.
    const DWORD length = GetModuleFileNameW(nullptr, self, 32768);
    return std::filesystem::path(std::wstring(self, length)).parent_path();
}

unsigned long RunNumber() {
    return GetCurrentProcessId();
}
