// A stand-in for a Windows stitch program, built with mingw-w64 by the Wine test: it records
// how it was started (its own name and its working folder) in C:\standin.rec, written whole
// by a rename, and ends.
#include <cstdio>
#include <filesystem>
#include <string>

int main(int argc, char** argv) {
    const std::string self = argc > 0 ? argv[0] : "";
    const std::string folder = std::filesystem::current_path().string();
    std::FILE* out = std::fopen("C:\\standin.part", "wb");
    if (out == nullptr) {
        return 2;
    }
    std::fprintf(out, "%s\n%s\n%d\n", self.c_str(), folder.c_str(), argc);
    std::fclose(out);
    std::error_code error;
    std::filesystem::rename("C:\\standin.part", "C:\\standin.rec", error);
    return error ? 3 : 0;
}
