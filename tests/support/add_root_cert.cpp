// Trusts or stops trusting a test certificate authority in the Windows "Root" store of the
// machine (a Wine prefix's registry when run under Wine, which ignores SSL_CERT_FILE):
//   add_root_cert add|remove FILE     (FILE: PEM or DER; a Unix path under Wine is Z:...)
// Exits 0 when done, 1 on any failure.
#include <windows.h>
// Needs <windows.h> before it.
#include <wincrypt.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

// The certificate's DER bytes, from a PEM text or as they are.
std::vector<BYTE> ReadCertificate(const wchar_t* path) {
    std::ifstream in(path, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    DWORD size = 0;
    if (text.empty() || !CryptStringToBinaryA(text.data(), static_cast<DWORD>(text.size()),
                                              CRYPT_STRING_ANY, nullptr, &size, nullptr, nullptr)) {
        return {};
    }
    std::vector<BYTE> der(size);
    if (!CryptStringToBinaryA(text.data(), static_cast<DWORD>(text.size()), CRYPT_STRING_ANY,
                              der.data(), &size, nullptr, nullptr)) {
        return {};
    }
    der.resize(size);
    return der;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc != 3 || (std::wstring(argv[1]) != L"add" && std::wstring(argv[1]) != L"remove")) {
        std::fputs("usage: add_root_cert add|remove FILE\n", stderr);
        return 1;
    }
    const bool add = std::wstring(argv[1]) == L"add";
    const std::vector<BYTE> der = ReadCertificate(argv[2]);
    if (der.empty()) {
        std::fputs("add_root_cert: no certificate in the file\n", stderr);
        return 1;
    }
    const HCERTSTORE store =
        CertOpenStore(CERT_STORE_PROV_SYSTEM_W, 0, 0, CERT_SYSTEM_STORE_LOCAL_MACHINE, L"Root");
    if (store == nullptr) {
        std::fputs("add_root_cert: cannot open the Root store\n", stderr);
        return 1;
    }
    bool done = false;
    if (add) {
        done = CertAddEncodedCertificateToStore(store, X509_ASN_ENCODING, der.data(),
                                                static_cast<DWORD>(der.size()),
                                                CERT_STORE_ADD_REPLACE_EXISTING, nullptr) != FALSE;
    } else {
        PCCERT_CONTEXT wanted = CertCreateCertificateContext(X509_ASN_ENCODING, der.data(),
                                                             static_cast<DWORD>(der.size()));
        done = wanted != nullptr;
        // Every copy goes; none left is success too.
        while (done) {
            PCCERT_CONTEXT found = CertFindCertificateInStore(store, X509_ASN_ENCODING, 0,
                                                              CERT_FIND_EXISTING, wanted, nullptr);
            if (found == nullptr) {
                break;
            }
            done = CertDeleteCertificateFromStore(found) != FALSE;
        }
        if (wanted != nullptr) {
            CertFreeCertificateContext(wanted);
        }
    }
    CertCloseStore(store, 0);
    if (!done) {
        std::fprintf(stderr, "add_root_cert: failed (%lu)\n", GetLastError());
        return 1;
    }
    return 0;
}
