/*
 * Picks the command word out of the raw arguments and answers a word that is no command, either
 * with the closest command by edit distance or with the whole list. ParserMessage wraps a message
 * in the program's prefix and the way to the help.
 */
#include "cli/CommandNames.h"

#include <algorithm>
#include <vector>

namespace fwpak::cli {

namespace {

// The number of single-character insertions, deletions, replacements and swaps of two
// neighbours that turn `a` into `b`.
std::size_t EditDistance(std::string_view a, std::string_view b) {
    // d[i][j] is the distance between the first i characters of `a` and the first j of `b`; the
    // extra row and column stand for the empty prefix, reached by deletions or insertions alone.
    std::vector<std::vector<std::size_t>> d(a.size() + 1, std::vector<std::size_t>(b.size() + 1));
    for (std::size_t i = 0; i <= a.size(); ++i) d[i][0] = i;
    for (std::size_t j = 0; j <= b.size(); ++j) d[0][j] = j;
    for (std::size_t i = 1; i <= a.size(); ++i) {
        for (std::size_t j = 1; j <= b.size(); ++j) {
            const std::size_t replace = d[i - 1][j - 1] + (a[i - 1] == b[j - 1] ? 0 : 1);
            d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, replace});
            // Swapped neighbours cost one step, not two replacements: "flahs" is 1 away from
            // "flash".
            if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1]) {
                d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
            }
        }
    }
    return d[a.size()][b.size()];
}

}  // namespace

std::string_view NamedCommand(std::span<char* const> arguments) {
    for (const char* argument : arguments) {
        if (argument != nullptr && argument[0] != '-') return argument;
    }
    return {};
}

std::string UnknownCommand(std::string_view word, std::span<const char* const> commands) {
    if (word.empty()) return {};
    const char* nearest = nullptr;
    std::size_t best = 0;
    for (const char* command : commands) {
        if (word == command) return {};
        const std::size_t distance = EditDistance(word, command);
        // On a tie the earlier command in the list stays.
        if (nearest == nullptr || distance < best) {
            nearest = command;
            best = distance;
        }
    }
    std::string message = std::string(word) + ": no such command";
    // Only a near miss is named: a word that shares little with every command names none.
    if (nearest != nullptr && best <= std::max<std::size_t>(2, word.size() / 2)) {
        // The limit is 2 or half the word's length, whichever is larger: "flsh" allows 2 and is 1
        // away from "flash".
        message += "; did you mean " + std::string(nearest) + "?";
    } else {
        message += " (the commands: ";
        for (std::size_t i = 0; i < commands.size(); ++i) {
            message += (i == 0 ? "" : ", ") + std::string(commands[i]);
        }
        message += ")";
    }
    return message;
}

std::string ParserMessage(std::string_view message) {
    return "fwpak-cli: " + std::string(message) + "\nRun fwpak-cli --help for more information.\n";
}

}  // namespace fwpak::cli
