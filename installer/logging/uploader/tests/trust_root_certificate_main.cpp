// vantile_trust_root_certificate add|remove CERTIFICATE.der
// Puts a test certificate authority into the machine's trusted root store,
// or takes it out again, so that HTTPS tests can run against a server whose
// certificate it signed.

#include <windows.h>
#include <wincrypt.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace {

// Deleter for the unique_ptr below, so the store is closed on every return path.
struct StoreCloser {
  void operator()(HCERTSTORE store) const { ::CertCloseStore(store, 0); }
};

// Prints the step and the thread's last Win32 error in hex, then returns 1. Callers call it right
// after the step that failed.
int fail(const char* what) {
  std::fprintf(stderr, "%s failed: error 0x%08lx\n", what, ::GetLastError());
  return 1;
}

}  // namespace

// Exit code 0 means success, 1 means a failed step, and 2 means wrong arguments or an unknown
// action.
int wmain(int argc, wchar_t** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: vantile_trust_root_certificate add|remove CERTIFICATE.der\n");
    return 2;
  }
  const std::wstring action = argv[1];
  std::ifstream file(argv[2], std::ios::binary);
  // Reads the whole file as bytes; a file that cannot be opened or is empty fails here.
  const std::vector<BYTE> der{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
  if (der.empty()) return fail("reading the certificate");

  // Opens the local machine's ROOT system store.
  const std::unique_ptr<void, StoreCloser> store(
      ::CertOpenStore(CERT_STORE_PROV_SYSTEM_W, 0, 0, CERT_SYSTEM_STORE_LOCAL_MACHINE, L"ROOT"));
  if (!store) return fail("CertOpenStore(ROOT)");

  if (action == L"add") {
    // REPLACE_EXISTING lets add run again for a certificate that is already present.
    if (!::CertAddEncodedCertificateToStore(store.get(), X509_ASN_ENCODING, der.data(),
                                            static_cast<DWORD>(der.size()), CERT_STORE_ADD_REPLACE_EXISTING,
                                            nullptr))
      return fail("CertAddEncodedCertificateToStore");
    return 0;
  }
  if (action == L"remove") {
    PCCERT_CONTEXT wanted =
        ::CertCreateCertificateContext(X509_ASN_ENCODING, der.data(), static_cast<DWORD>(der.size()));
    if (!wanted) return fail("CertCreateCertificateContext");
    // CERT_FIND_EXISTING looks for this exact certificate. Finding none still returns 0, so remove
    // succeeds when the certificate is absent.
    PCCERT_CONTEXT found = ::CertFindCertificateInStore(store.get(), X509_ASN_ENCODING, 0,
                                                        CERT_FIND_EXISTING, wanted, nullptr);
    ::CertFreeCertificateContext(wanted);
    // Deleting frees the context it is given.
    if (found && !::CertDeleteCertificateFromStore(found)) return fail("CertDeleteCertificateFromStore");
    return 0;
  }
  std::fprintf(stderr, "unknown action\n");
  return 2;
}
