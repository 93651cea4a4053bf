/*
 * Splits MCI command strings into words with their byte offsets, keeping double-quoted runs as one
 * word, and offers ASCII-only case folding and comparison. readWord reads one word from a
 * non-blank position, and readWords repeats it over the rest of the command. Both tokenizer forms
 * build on them; the named form first checks the quoted file name by its exact bytes, then splits
 * what follows.
 */
#include "platform/mci/mci_command.h"

#include <algorithm>

namespace platform {

namespace {

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

char lowerAscii(char c)
{
    // Only A to Z change, so code page 932 and UTF-8 bytes pass through untouched.
    return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}

std::size_t skipBlanks(std::string_view command, std::size_t pos)
{
    while (pos < command.size() && isBlank(command[pos]))
        ++pos;
    return pos;
}

// The word that starts at `pos` (not a blank); nothing when its quote is not closed.
std::optional<MciToken> readWord(std::string_view command, std::size_t pos)
{
    MciToken token;
    token.begin = pos;
    // A quoted word's text leaves out its quotes, but end points past the closing one: in play "a
    // b" the quote at 5 closes at 9, giving text a b and end 10.
    if (command[pos] == '"') {
        const std::size_t close = command.find('"', pos + 1);
        if (close == std::string_view::npos)
            return std::nullopt;
        token.text = command.substr(pos + 1, close - pos - 1);
        token.quoted = true;
        pos = close + 1;
    } else {
        while (pos < command.size() && !isBlank(command[pos]))
            ++pos;
        token.text = command.substr(token.begin, pos - token.begin);
    }
    token.end = pos;
    return token;
}

// Appends the words from `pos` to the end.
bool readWords(std::string_view command, std::size_t pos, std::vector<MciToken>& tokens)
{
    // Skipping blanks first means readWord is only reached at a non-blank position below the size,
    // which it needs.
    while ((pos = skipBlanks(command, pos)) < command.size()) {
        std::optional<MciToken> token = readWord(command, pos);
        if (!token)
            return false;
        pos = token->end;
        tokens.push_back(std::move(*token));
    }
    return true;
}

} // namespace

std::optional<std::vector<MciToken>> tokenizeMciCommand(std::string_view command)
{
    std::vector<MciToken> tokens;
    if (!readWords(command, 0, tokens))
        return std::nullopt;
    return tokens;
}

std::optional<std::vector<MciToken>> tokenizeMciCommand(std::string_view command,
                                                        std::string_view name)
{
    const std::size_t verbAt = skipBlanks(command, 0);
    if (verbAt == command.size() || command[verbAt] == '"')
        return std::nullopt;
    std::vector<MciToken> tokens{*readWord(command, verbAt)};
    const std::size_t nameAt = skipBlanks(command, tokens[0].end);
    // The name word must be a quote, the exact bytes of name, then a quote: for name ab starting
    // at 5, nameEnd is 9 and byte 8 must be a quote. No blank is needed after it.
    const std::size_t nameEnd = nameAt + name.size() + 2;
    if (nameEnd > command.size() || command[nameAt] != '"'
        || command.substr(nameAt + 1, name.size()) != name || command[nameEnd - 1] != '"')
        return std::nullopt;
    tokens.push_back(MciToken{std::string(name), true, nameAt, nameEnd});
    if (!readWords(command, nameEnd, tokens))
        return std::nullopt;
    return tokens;
}

bool sameWord(std::string_view a, std::string_view b)
{
    return a.size() == b.size()
        && std::equal(a.begin(), a.end(), b.begin(),
                      [](char x, char y) { return lowerAscii(x) == lowerAscii(y); });
}

std::string asciiLower(std::string_view text)
{
    std::string result(text);
    std::transform(result.begin(), result.end(), result.begin(), lowerAscii);
    return result;
}

} // namespace platform
