// Texts between the form layer (byte strings) and Qt.
#pragma once

#include <QString>
#include <string>

namespace fwpak::ui::qt {

// The program's texts are bytes in the system's character set.
inline QString ToQString(const std::string& text) {
    return QString::fromLocal8Bit(text.data(), static_cast<qsizetype>(text.size()));
}

// Captions of buttons and group boxes take '&' as a mnemonic marker; the program's captions
// (file names among them) are shown as they are.
inline QString LiteralCaption(const std::string& text) {
    return ToQString(text).replace(QLatin1Char('&'), QStringLiteral("&&"));
}

}  // namespace fwpak::ui::qt
