// The signature verifier on Windows: the system's own Authenticode check (WinVerifyTrust, the
// generic verify action, no window, no revocation look-up over the network). The system decides
// the digest, the signature and the chain to its own trusted roots; a signer whose root the
// system does not trust still counts as trusted when its chain holds one of the trusted PEM
// certificates. Windows also answers for a Windows program only: an ELF program's detached
// signature is not checked here.
#include <windows.h>
//
#include <softpub.h>
#include <wincrypt.h>
#include <wintrust.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "integrity/NativeSigner.h"
#include "integrity/NativeVerifier.h"
#include "integrity/PeLayout.h"

namespace fwpak::integrity {
namespace {

// The DER certificates of a PEM file.
std::vector<std::vector<BYTE>> ReadPemCertificates(const std::string& path) {
    // A file that cannot be opened gives an empty text and so no certificates, not an error.
    std::ifstream in(path, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<std::vector<BYTE>> certificates;
    const std::string begin = "-----BEGIN CERTIFICATE-----";
    const std::string end = "-----END CERTIFICATE-----";
    for (size_t at = text.find(begin); at != std::string::npos; at = text.find(begin, at)) {
        const size_t stop = text.find(end, at);
        // A block without its end line stops the search; the certificates found before it are
        // kept.
        if (stop == std::string::npos) break;
        // The block keeps both marker lines, which CRYPT_STRING_BASE64HEADER expects. With `at` 0
        // and `stop` 1000, the end line's 25 characters make it 1025 long.
        const std::string block = text.substr(at, stop + end.size() - at);
        DWORD size = 0;
        // The first call has no buffer and only asks for the size; the second decodes. A block
        // that fails either call is skipped and the search goes on.
        if (CryptStringToBinaryA(block.c_str(), static_cast<DWORD>(block.size()),
                                 CRYPT_STRING_BASE64HEADER, nullptr, &size, nullptr, nullptr)) {
            std::vector<BYTE> der(size);
            if (CryptStringToBinaryA(block.c_str(), static_cast<DWORD>(block.size()),
                                     CRYPT_STRING_BASE64HEADER, der.data(), &size, nullptr,
                                     nullptr)) {
                // The second call sets `size` to the bytes really written, and the vector must
                // match it exactly because ChainHoldsTrusted compares lengths.
                der.resize(size);
                certificates.push_back(std::move(der));
            }
        }
        // Going on from the end line moves the search past this block's begin line, so the same
        // block is not found again.
        at = stop;
    }
    return certificates;
}

std::string SubjectLine(PCCERT_CONTEXT certificate) {
    char text[512] = {};
    CertNameToStrA(X509_ASN_ENCODING, &certificate->pCertInfo->Subject, CERT_X500_NAME_STR, text,
                   sizeof text);
    return text;
}

// The file's bytes in a scratch file: WinVerifyTrust reads a file, not memory.
class ScratchFile {
  public:
    explicit ScratchFile(std::span<const uint8_t> bytes) {
        wchar_t directory[MAX_PATH + 1] = {};
        wchar_t name[MAX_PATH + 1] = {};
        // GetTempFileNameW, given 0 as its number, picks a free name and also creates the file.
        if (GetTempPathW(MAX_PATH, directory) == 0 ||
            GetTempFileNameW(directory, L"fwp", 0, name) == 0) {
            return;
        }
        // Set before the file is opened, so that the destructor deletes the file already created
        // even when opening or writing fails.
        path_ = name;
        HANDLE file = CreateFileW(name, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                  FILE_ATTRIBUTE_TEMPORARY, nullptr);
        if (file == INVALID_HANDLE_VALUE) return;
        DWORD written = 0;
        // A short write counts as a failure. So does a file too large for a DWORD: 4 GiB and 1
        // byte would be cast to 1, and the 1 byte written does not equal the full size.
        ok_ = WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
              written == bytes.size();
        // The handle was opened without sharing, so it must be closed before WinVerifyTrust can
        // open the file by its path.
        CloseHandle(file);
    }
    ~ScratchFile() {
        if (!path_.empty()) DeleteFileW(path_.c_str());
    }
    bool Ok() const { return ok_; }
    const std::wstring& Path() const { return path_; }

  private:
    std::wstring path_;
    bool ok_ = false;
};

class WinTrustVerifier : public SignatureVerifier {
  public:
    explicit WinTrustVerifier(std::vector<std::string> trustedPemFiles)
        : trustedPemFiles_(std::move(trustedPemFiles)) {}

    SignatureVerdict Verify(std::span<const uint8_t> file,
                            std::optional<std::span<const uint8_t>> detached) const override {
        const auto layout = ReadPeLayout(file);
        if (!layout) {
            // A file that is no Windows program is reported as Unsigned even when a detached
            // signature came with it; the reason then tells that the signature was left unchecked.
            return {SignatureState::Unsigned,
                    {},
                    detached ? "a detached signature is not checked on this system" : ""};
        }
        if (!layout->HasCertificateTable()) return {SignatureState::Unsigned, {}, {}};
        // What the system might accept but this program does not: the table must end the file.
        const uint64_t end = uint64_t{layout->certTableOffset} + layout->certTableSize;
        if (end != file.size()) {
            return {SignatureState::Invalid, {}, "data after the certificate table"};
        }
        // The object must outlive VerifyFile, since its destructor deletes the file that the path
        // names.
        ScratchFile scratch(file);
        if (!scratch.Ok()) {
            return {SignatureState::Invalid, {}, "the file could not be handed to the verifier"};
        }
        return VerifyFile(scratch.Path());
    }

  private:
    SignatureVerdict VerifyFile(const std::wstring& path) const {
        WINTRUST_FILE_INFO fileInfo = {};
        fileInfo.cbStruct = sizeof fileInfo;
        fileInfo.pcwszFilePath = path.c_str();
        WINTRUST_DATA data = {};
        data.cbStruct = sizeof data;
        data.dwUIChoice = WTD_UI_NONE;
        data.fdwRevocationChecks = WTD_REVOKE_NONE;
        data.dwUnionChoice = WTD_CHOICE_FILE;
        data.pFile = &fileInfo;
        // VERIFY keeps the provider's state open in `hWVTStateData`, which is how the signer's
        // chain can be read afterwards. It has to be paired with the CLOSE call below.
        data.dwStateAction = WTD_STATEACTION_VERIFY;
        data.dwProvFlags = WTD_CACHE_ONLY_URL_RETRIEVAL | WTD_REVOCATION_CHECK_NONE;
        GUID action = WINTRUST_ACTION_GENERIC_VERIFY_V2;
        // INVALID_HANDLE_VALUE in place of a window tells the system that no user is there to
        // answer.
        const LONG status = WinVerifyTrust(static_cast<HWND>(INVALID_HANDLE_VALUE), &action, &data);

        SignatureVerdict verdict;
        std::vector<PCCERT_CONTEXT> chain;
        // The state may hold no provider data or no signer, for instance when the signature could
        // not be parsed. The chain then stays empty and the verdict names no signer.
        if (CRYPT_PROVIDER_DATA* provider = WTHelperProvDataFromStateData(data.hWVTStateData)) {
            if (CRYPT_PROVIDER_SGNR* signer =
                    WTHelperGetProvSignerFromChain(provider, 0, FALSE, 0)) {
                // The chain runs from the signer's own certificate at index 0 towards the root, so
                // the front one gives the signer's name.
                for (DWORD i = 0; i < signer->csCertChain; ++i) {
                    chain.push_back(signer->pasCertChain[i].pCert);
                }
            }
        }
        if (!chain.empty() && chain.front() != nullptr) verdict.signer = SubjectLine(chain.front());
        // The pointers in `chain` belong to the provider's state. Both the name and the judgement
        // must be taken before the CLOSE call, which frees them.
        verdict.state = Judge(status, chain, verdict.reason);
        data.dwStateAction = WTD_STATEACTION_CLOSE;
        WinVerifyTrust(static_cast<HWND>(INVALID_HANDLE_VALUE), &action, &data);
        return verdict;
    }

    // Turns the system's status into a state and fills `reason` for the results that are not
    // Valid. The chain is looked at only when the status is one of those that consult the PEM
    // certificates.
    SignatureState Judge(LONG status, const std::vector<PCCERT_CONTEXT>& chain,
                         std::string& reason) const {
        switch (static_cast<HRESULT>(status)) {
            case ERROR_SUCCESS:
                return SignatureState::Valid;
            // Verify has already seen a certificate table by now, so a signature the system cannot
            // find is a broken one: Invalid, not Unsigned.
            case TRUST_E_NOSIGNATURE:
            case TRUST_E_SUBJECT_FORM_UNKNOWN:
            case TRUST_E_PROVIDER_UNKNOWN:
                reason = "the signature is missing or malformed";
                return SignatureState::Invalid;
            case CERT_E_UNTRUSTEDROOT:
            case CERT_E_CHAINING:
            case TRUST_E_EXPLICIT_DISTRUST:
                // Only this group of codes asks the PEM certificates. An expired certificate, a
                // wrong usage or a changed file keeps its own verdict, even if the chain holds a
                // trusted certificate.
                if (ChainHoldsTrusted(chain)) return SignatureState::Valid;
                reason =
                    "the signer is not trusted (its certificate does not chain to a trusted "
                    "certificate)";
                return SignatureState::Untrusted;
            case CERT_E_EXPIRED:
                reason = "the signer's certificate has expired";
                return SignatureState::Untrusted;
            case CERT_E_WRONG_USAGE:
                reason = "the signer's certificate is not for code signing";
                return SignatureState::Untrusted;
            case TRUST_E_BAD_DIGEST:
                reason = "the program's digest does not match its signature (the file was changed)";
                return SignatureState::Invalid;
            default: {
                char text[32];
                // Failure codes are negative as a LONG; the cast prints them in their usual form,
                // such as 0x80092010 for a revoked certificate.
                std::snprintf(text, sizeof text, "0x%08lX", static_cast<unsigned long>(status));
                reason = std::string("the signature does not verify (") + text + ")";
                return SignatureState::Invalid;
            }
        }
    }

    // Whether one of the signer's chain is one of the trusted PEM certificates.
    bool ChainHoldsTrusted(const std::vector<PCCERT_CONTEXT>& chain) const {
        // The PEM files are read anew on each call, so a change to them counts from the next check
        // on.
        for (const auto& path : trustedPemFiles_) {
            for (const auto& der : ReadPemCertificates(path)) {
                for (PCCERT_CONTEXT certificate : chain) {
                    // Certificates are the same only when their encoded bytes are. The length is
                    // compared first, which keeps std::equal from reading past the end of the
                    // shorter one. Any place in the chain will do: signer, intermediate or root.
                    if (certificate != nullptr && certificate->cbCertEncoded == der.size() &&
                        std::equal(der.begin(), der.end(), certificate->pbCertEncoded)) {
                        return true;
                    }
                }
            }
        }
        return false;
    }

    std::vector<std::string> trustedPemFiles_;
};

}  // namespace

std::unique_ptr<SignatureVerifier> MakeNativeSignatureVerifier(
    std::vector<std::string> trustedPemFiles) {
    return std::make_unique<WinTrustVerifier>(std::move(trustedPemFiles));
}

// Signing needs OpenSSL, which the Windows build does not carry: sign on Linux.
std::unique_ptr<FlasherSigner> MakeNativeFlasherSigner() {
    // Null stands for no signer on this system, so a caller must test the pointer before using it.
    return nullptr;
}

}  // namespace fwpak::integrity
