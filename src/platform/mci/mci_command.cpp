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
    return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}

} // namespace

std::optional<std::vector<MciToken>> tokenizeMciCommand(std::string_view command)
{
    std::vector<MciToken> tokens;
    std::size_t pos = 0;
    while (true) {
        while (pos < command.size() && isBlank(command[pos]))
            ++pos;
        if (pos == command.size())
            return tokens;
        MciToken token;
        token.begin = pos;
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
        tokens.push_back(std::move(token));
    }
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
