// publish_updates: writes the update list "_updates.dat" for the maker's server.
//
//   publish_updates PRODUCTS OUTPUT
//
// PRODUCTS has one line per product: its number, its version ("10300" or "1.03.00") and
// its setup file (the rest of the line; relative to the PRODUCTS file's folder). Blank lines
// and lines starting with "#" are passed over. Each setup is measured and digested as the
// program will digest the download, so the program accepts exactly these files. The menu's
// own records, the Windows build's setup (product 4) and the Linux build's Debian package
// (product 104), are listed with a warning when the file is not named as the menu asks.
#include <algorithm>
#include <cstdint>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "digest/file_digest.h"
#include "internet/update_list.h"
#include "misc/text_utils.h"
#include "platform/file_io.h"
#include "platform/paths.h"
#include "tools/publish_updates/update_list_writer.h"

namespace {

std::string ReadWholeFile(const std::string& path, bool& ok) {
    platform::InputFile in;
    ok = in.Open(path);
    std::string text;
    if (ok) {
        text.resize(static_cast<std::size_t>(in.Size()));
        ok = in.Read(text.data(), text.size()) == text.size();
    }
    return text;
}

std::string FolderOf(const std::string& nativePath) {
    const std::size_t slash = nativePath.find_last_of('/');
    return slash == std::string::npos ? std::string() : nativePath.substr(0, slash + 1);
}

std::string BaseName(const std::string& nativePath) {
    const std::size_t slash = nativePath.find_last_of('/');
    return slash == std::string::npos ? nativePath : nativePath.substr(slash + 1);
}

int Fail(const std::string& where, const std::string& what) {
    std::cerr << "publish_updates: " << where << ": " << what << "\n";
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: publish_updates PRODUCTS OUTPUT\n";
        return 2;
    }
    const std::string productsPath = argv[1];
    bool ok = false;
    const std::string products = ReadWholeFile(platform::ToModulePath(productsPath), ok);
    if (!ok) {
        return Fail(productsPath, "cannot be read");
    }
    std::vector<PublishedProduct> list;
    std::istringstream lines(products);
    std::string line;
    int lineNumber = 0;
    while (std::getline(lines, line)) {
        ++lineNumber;
        const std::string where = productsPath + ":" + std::to_string(lineNumber);
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        std::istringstream fields(line);
        std::string number;
        std::string version;
        if (!(fields >> number) || number[0] == '#') {
            continue;
        }
        std::string setup;
        fields >> version;
        std::getline(fields, setup);
        setup = TrimSpaces(setup);
        PublishedProduct p;
        const bool digits =
            number.size() <= 5 &&
            std::all_of(number.begin(), number.end(), [](char c) { return c >= '0' && c <= '9'; });
        const std::int32_t product = digits ? std::stoi(number) : -1;
        p.Version = ParseVersion(version);
        if (product < 0 || product > 32767) {
            return Fail(where, "product number \"" + number + "\" is not 0 to 32767");
        }
        if (p.Version < 0) {
            return Fail(where, "version \"" + version + "\" is not like 10300 or 1.03.00");
        }
        if (setup.empty()) {
            return Fail(where, "no setup file");
        }
        const std::string setupPath = setup[0] == '/' ? setup : FolderOf(productsPath) + setup;
        platform::InputFile file;
        if (!file.Open(platform::ToModulePath(setupPath))) {
            return Fail(where, setupPath + " cannot be read");
        }
        if (file.Size() > 0x7FFFFFFFu) {
            return Fail(where, setupPath + " is too large for the list");
        }
        p.Product = static_cast<std::int16_t>(product);
        p.Size = static_cast<std::int32_t>(file.Size());
        file.Close();
        p.Digest = FileDigest(platform::ToModulePath(setupPath));
        if (p.Digest.size() != 32) {
            return Fail(where, setupPath + " cannot be digested (512 MiB or more?)");
        }
        p.Text1 = FormatVersion(p.Version);
        p.Text2 = BaseName(setupPath);
        // Each build of the program asks the server for its setup under a name made from the
        // version.
        const std::string expected = SetupNameFor(p.Product, FormatVersion(p.Version));
        if (!expected.empty() && p.Text2 != expected) {
            std::cerr << "publish_updates: " << where << ": warning: the menu will download \""
                      << expected << "\", not \"" << p.Text2 << "\"\n";
        }
        list.push_back(p);
    }
    const std::string bytes = BuildUpdateList(list);
    if (bytes.empty()) {
        return Fail(productsPath, "too many products for one list");
    }
    if (!platform::ReplaceFileAtomically(platform::ToModulePath(argv[2]), bytes)) {
        return Fail(argv[2], "cannot be written");
    }
    std::cout << "publish_updates: " << list.size() << " product(s) written to " << argv[2] << "\n";
    return 0;
}
