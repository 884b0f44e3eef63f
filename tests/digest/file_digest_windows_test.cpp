// The digest on Windows beside an independent one: the system's own MD5 (CryptoAPI), over
// lengths around the 64-byte block and the file reads' buffer edges, and a name outside the
// ANSI code page.
#include <windows.h>
// After windows.h, which it needs.
#include <wincrypt.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "digest/file_digest.h"
#include "tests/support/temp_tree.h"

namespace {

std::string SystemMd5(const std::string& bytes) {
    HCRYPTPROV provider = 0;
    HCRYPTHASH hash = 0;
    std::string hex;
    if (CryptAcquireContextW(&provider, nullptr, nullptr, PROV_RSA_FULL, CRYPT_VERIFYCONTEXT) &&
        CryptCreateHash(provider, CALG_MD5, 0, 0, &hash) &&
        CryptHashData(hash, reinterpret_cast<const BYTE*>(bytes.data()),
                      static_cast<DWORD>(bytes.size()), 0)) {
        BYTE digest[16];
        DWORD size = sizeof digest;
        if (CryptGetHashParam(hash, HP_HASHVAL, digest, &size, 0)) {
            char two[3];
            for (DWORD i = 0; i < size; ++i) {
                std::snprintf(two, sizeof two, "%02X", digest[i]);
                hex += two;
            }
        }
    }
    if (hash != 0) {
        CryptDestroyHash(hash);
    }
    if (provider != 0) {
        CryptReleaseContext(provider, 0);
    }
    return hex;
}

// Every byte value, in an order that changes with the position.
std::string Varied(std::size_t length) {
    std::string bytes(length, '\0');
    std::uint32_t x = static_cast<std::uint32_t>(length) | 1u;
    for (char& b : bytes) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        b = static_cast<char>(x);
    }
    return bytes;
}

class FileDigestWindows : public TempTreeTest {};

}  // namespace

TEST_F(FileDigestWindows, AgreesWithTheSystemsMd5) {
    std::vector<std::size_t> lengths;
    for (std::size_t n = 0; n <= 130; ++n) {
        lengths.push_back(n);
    }
    for (std::size_t edge : {4096u, 65536u, 262144u}) {
        for (std::size_t length : {edge - 1, edge, edge + 1, edge + 55, edge + 56, edge + 64}) {
            lengths.push_back(length);
        }
    }
    for (std::size_t length : lengths) {
        const std::string bytes = Varied(length);
        WriteFile("d.bin", bytes);
        const std::string expected = SystemMd5(bytes);
        ASSERT_EQ(expected.size(), 32u);
        EXPECT_EQ(FileDigest(Module("d.bin")), expected) << length << " bytes";
    }
}

TEST_F(FileDigestWindows, FileNamedOutsideTheCodePage) {
    const std::string name = "\xCE\xA9\xCE\xBB \xD0\x96 \xE5\x90\x8D.exe";
    WriteFile(name, "abc");
    EXPECT_EQ(FileDigest(Module(name)), "900150983CD24FB0D6963F7D28E17F72");
    EXPECT_EQ(FileDigest(Module("missing.exe")), "");
    MakeDirs("folder.exe");
    EXPECT_EQ(FileDigest(Module("folder.exe")), "");
}
