// A stand-in for the menu, built with mingw-w64 by the setup tests. Like the menu it holds the
// single-instance mutex "Local\VelorinMenu" while it runs. It appends how it was started, its
// own path and its argument text separated by a tab, as a line to C:\menu-standin.rec (after
// taking the mutex), and runs on while C:\menu-standin.hold exists (two minutes at most): the
// test decides how long it is the running menu.
#include <windows.h>

#include <cstdio>
#include <string>

namespace {

std::string Utf8(const wchar_t* text) {
    const int size = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    std::string out(size > 0 ? size - 1 : 0, '\0');
    if (size > 1) {
        WideCharToMultiByte(CP_UTF8, 0, text, -1, out.data(), size, nullptr, nullptr);
    }
    return out;
}

// The command line after the program's name, as Windows quotes it.
const wchar_t* Arguments(const wchar_t* line) {
    if (*line == L'"') {
        for (++line; *line != L'\0' && *line != L'"'; ++line) {
        }
        if (*line == L'"') {
            ++line;
        }
    } else {
        while (*line != L'\0' && *line != L' ' && *line != L'\t') {
            ++line;
        }
    }
    while (*line == L' ' || *line == L'\t') {
        ++line;
    }
    return line;
}

}  // namespace

int main() {
    HANDLE mutex = CreateMutexW(nullptr, FALSE, L"Local\\VelorinMenu");
    wchar_t self[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    const std::string record = Utf8(self) + "\t" + Utf8(Arguments(GetCommandLineW())) + "\n";
    if (std::FILE* out = std::fopen("C:\\menu-standin.rec", "ab")) {
        std::fwrite(record.data(), 1, record.size(), out);
        std::fclose(out);
    }
    for (int i = 0;
         i < 2400 && GetFileAttributesW(L"C:\\menu-standin.hold") != INVALID_FILE_ATTRIBUTES; ++i) {
        Sleep(50);
    }
    if (mutex != nullptr) {
        CloseHandle(mutex);
    }
    return 0;
}
