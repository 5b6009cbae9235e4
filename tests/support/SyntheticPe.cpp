/*
 * Lays out a one-section PE32 file byte by byte in a zeroed buffer, and runs command-line tools on
 * files through the shell. The certificate, signing and checksum helpers build a command and hand
 * it to ShellOutput, whose result tells them whether it succeeded. Signing needs the files that
 * MakeSigningCertificates leaves in the same directory.
 */
#include "support/SyntheticPe.h"

#include <array>
#include <cstdio>

namespace fwpak::test {

namespace {

// Stores the low byte first, as PE fields require; the buffer must already reach past the field.
void Put16(std::vector<uint8_t>& bytes, std::size_t at, uint16_t value) {
    bytes[at] = static_cast<uint8_t>(value);
    bytes[at + 1] = static_cast<uint8_t>(value >> 8);
}

void Put32(std::vector<uint8_t>& bytes, std::size_t at, uint32_t value) {
    for (std::size_t i = 0; i < 4; ++i) bytes[at + i] = static_cast<uint8_t>(value >> (8 * i));
}

// Rounds up to a multiple of unit: with 512, 513 becomes 1024, while 512 and 0 stay as they are.
std::size_t Aligned(std::size_t value, std::size_t unit) {
    return (value + unit - 1) / unit * unit;
}

std::string Quoted(const std::filesystem::path& path) {
    return "'" + path.string() + "'";
}

}  // namespace

std::vector<uint8_t> SyntheticPe(std::span<const uint8_t> body) {
    // The optional header lands at 0x40 + 4 + 20 = 0x58, the base that the checksum and
    // certificate offsets in the header file are written with; move them together.
    constexpr std::size_t kPe = 0x40, kFileHeader = kPe + 4, kOptional = kFileHeader + 20;
    // 224 is 96 bytes of fields plus 16 directories of 8 bytes. The section header then starts at
    // 0x138 and its 40 bytes end at 0x160, before the body at 0x200.
    constexpr std::size_t kOptionalSize = 224, kSection = kOptional + kOptionalSize;
    const std::size_t raw = Aligned(body.size(), 0x200);
    // The vector starts zeroed, so fields not set below, among them the checksum and the
    // certificate entry, read as zero, and so does the padding after the body.
    std::vector<uint8_t> file(kSyntheticPeBodyOffset + raw);
    file[0] = 'M';
    file[1] = 'Z';
    // The field at 0x3C tells a loader where the PE signature is.
    Put32(file, 0x3C, kPe);
    file[kPe] = 'P';
    file[kPe + 1] = 'E';
    Put16(file, kFileHeader, 0x14C);  // i386
    Put16(file, kFileHeader + 2, 1);  // one section
    Put16(file, kFileHeader + 16, kOptionalSize);
    Put16(file, kFileHeader + 18, 0x0102);                   // executable, 32-bit
    Put16(file, kOptional, 0x10B);                           // PE32
    Put32(file, kOptional + 8, static_cast<uint32_t>(raw));  // initialised data
    Put32(file, kOptional + 16, 0x1000);                     // entry point
    Put32(file, kOptional + 20, 0x1000);
    Put32(file, kOptional + 24, 0x1000);
    Put32(file, kOptional + 28, 0x400000);  // image base
    Put32(file, kOptional + 32, 0x1000);    // section alignment
    Put32(file, kOptional + 36, 0x200);     // file alignment
    Put16(file, kOptional + 40, 4);
    Put16(file, kOptional + 48, 4);
    // Memory size of the whole image in section-alignment units: a body of 5000 bytes gives 4096 +
    // 5000 = 9096, rounded up to 12288.
    Put32(file, kOptional + 56, static_cast<uint32_t>(Aligned(0x1000 + body.size(), 0x1000)));
    Put32(file, kOptional + 60, kSyntheticPeBodyOffset);  // size of the headers
    Put16(file, kOptional + 68, 2);                       // a window program
    Put32(file, kOptional + 72, 0x100000);
    Put32(file, kOptional + 76, 0x1000);
    Put32(file, kOptional + 80, 0x100000);
    Put32(file, kOptional + 84, 0x1000);
    Put32(file, kOptional + 92, 16);  // data directories
    const char name[8] = {'.', 'd', 'a', 't', 'a'};
    std::copy(name, name + 8, file.begin() + kSection);
    // The size in memory is the body's exact length, while the size in the file is the padded one:
    // 700 and 1024 for a body of 700 bytes.
    Put32(file, kSection + 8, static_cast<uint32_t>(body.size()));
    Put32(file, kSection + 12, 0x1000);
    Put32(file, kSection + 16, static_cast<uint32_t>(raw));
    Put32(file, kSection + 20, kSyntheticPeBodyOffset);
    Put32(file, kSection + 36, 0xC0000040);  // initialised data, read, write
    std::copy(body.begin(), body.end(), file.begin() + kSyntheticPeBodyOffset);
    return file;
}

std::optional<std::string> ShellOutput(const std::string& command) {
#ifdef _WIN32
    (void)command;  // the tools run on the build machine, not under Wine
    return std::nullopt;
#else
    FILE* const pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return std::nullopt;
    std::string output;
    std::array<char, 4096> buffer{};
    while (const std::size_t got = fread(buffer.data(), 1, buffer.size(), pipe)) {
        output.append(buffer.data(), got);
    }
    // A non-zero exit status discards the output read so far. A command that succeeds silently
    // gives an empty string, not nothing, and callers that only test has_value rely on that.
    if (pclose(pipe) != 0) return std::nullopt;
    return output;
#endif
}

std::optional<uint32_t> PefileChecksum(const std::filesystem::path& file) {
    const auto output = ShellOutput(
        "/usr/bin/python3 -c 'import pefile, sys; "
        "print(pefile.PE(data=open(sys.argv[1], \"rb\").read()).generate_checksum())' " +
        Quoted(file) + " 2>/dev/null");
    // std::stoul throws on text without a number, so empty output is turned away first.
    if (!output || output->empty()) return std::nullopt;
    return static_cast<uint32_t>(std::stoul(*output));
}

bool MakeSigningCertificates(const std::filesystem::path& directory) {
    const std::string in = "cd " + Quoted(directory) + " && ";
    // The steps are joined with &&, so the first failure ends the chain and makes the result
    // false. The order matters: the root and its key, then the signer's key and request, then the
    // extension file, and last the certificate that uses them all.
    return ShellOutput(
               in +
               "openssl req -x509 -newkey rsa:2048 -nodes -keyout ca.key -out ca.pem -days 3650 "
               "-subj '/CN=Test Root' -addext 'basicConstraints=critical,CA:TRUE' "
               "-addext 'keyUsage=critical,keyCertSign' 2>/dev/null && "
               "openssl req -newkey rsa:2048 -nodes -keyout signer.key -out signer.csr "
               "-subj '/CN=Test Maker' 2>/dev/null && "
               "printf 'basicConstraints=CA:FALSE\\nkeyUsage=critical,digitalSignature\\n"
               "extendedKeyUsage=codeSigning\\n' > ext.cnf && "
               "openssl x509 -req -in signer.csr -CA ca.pem -CAkey ca.key -CAcreateserial "
               "-out signer.pem -days 3650 -extfile ext.cnf 2>/dev/null")
        .has_value();
}

bool SignWithOsslsigncode(const std::filesystem::path& directory, const std::filesystem::path& in,
                          const std::filesystem::path& out) {
    // The tool's own output is thrown away; only its exit status decides. On Windows this is
    // false, as ShellOutput runs nothing there.
    return ShellOutput("osslsigncode sign -certs " + Quoted(directory / "signer.pem") + " -key " +
                       Quoted(directory / "signer.key") + " -h sha256 -in " + Quoted(in) +
                       " -out " + Quoted(out) + " >/dev/null 2>&1")
        .has_value();
}

}  // namespace fwpak::test
