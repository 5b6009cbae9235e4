// Names of files and folders as the program keeps and shows them: text in the system's own
// encoding for names, the one its lists, captions and message boxes take. On Windows that is
// the ANSI code page, as the system's A functions give names (a Big5 user's folder is Big5
// bytes); elsewhere it is the bytes the file system keeps. Every change between such text and
// a std::filesystem::path goes through here: the standard library's own conversions use other
// encodings on Windows (UTF-8 out, the C locale in).
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace fwpak::platform {

// The path as text in the system's encoding for names. A letter that encoding lacks becomes
// what the system puts in its place ("?" on Windows), as the system's own A functions do.
std::string PathToText(const std::filesystem::path& path);

// The path that text in the system's encoding for names means.
std::filesystem::path PathFromText(std::string_view text);

// `text` in capitals by the system's rule for its encoding: on Windows the ANSI code page's
// rule (an accented small letter becomes its capital, a double-byte letter stays whole);
// elsewhere only the ASCII letters change, whatever the user's locale.
std::string UpperCaseText(std::string_view text);

}  // namespace fwpak::platform
