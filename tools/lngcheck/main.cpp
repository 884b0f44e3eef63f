// vm_lngcheck FILE...: reports the problems of language files; exit status 1 on any error.
#include <iostream>
#include <string>
#include <vector>

#include "tools/lngcheck/lng_check.h"

int main(int argc, char** argv) {
    if (argc < 2) {
        std::cerr << "usage: vm_lngcheck FILE.lng...\n";
        return 2;
    }
    const std::vector<std::string> files(argv + 1, argv + argc);
    return RunLngCheck(files, std::cout);
}
