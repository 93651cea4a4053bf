#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// One word of an MCI command string. A double-quoted word may hold blanks; its quotes are
// not part of `text`. `begin` and `end` delimit the word in the command, quotes included.
struct MciToken {
    std::string text;
    bool quoted = false;
    std::size_t begin = 0;
    std::size_t end = 0;
};

// Splits a command at blanks (space, tab, CR, LF), keeping quoted words whole. Nothing
// when a quote is not closed.
std::optional<std::vector<MciToken>> tokenizeMciCommand(std::string_view command);

// The same for a command whose second word is `name` in double quotes, as the caller
// knows it: that word is taken whole, whatever bytes the name holds (quotes and blanks
// too), and the words after it are split as usual. Nothing when the command does not
// hold `name` there or a later quote is not closed.
std::optional<std::vector<MciToken>> tokenizeMciCommand(std::string_view command,
                                                        std::string_view name);

// ASCII comparison without regard to case, the way MCI compares keywords and aliases.
bool sameWord(std::string_view a, std::string_view b);

std::string asciiLower(std::string_view text);

} // namespace platform
