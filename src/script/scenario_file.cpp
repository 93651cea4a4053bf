#include "script/scenario_file.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>

#include "platform/errors.h"
#include "platform/files/cp932.h"

void ScenarioFile::open(const platform::GameFolder& folder, std::string_view name)
{
    close();
    const std::filesystem::path path = folder.resolve(name);
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        throw platform::FileAccessError("Cannot open the scenario file \"" +
                                        platform::displayGamePath(name) + "\" (" +
                                        platform::displayPath(path) + "): " +
                                        std::strerror(errno));
    }
    std::ostringstream content;
    content << in.rdbuf();
    if (in.bad()) {
        throw platform::FileAccessError("Cannot read the scenario file \"" +
                                        platform::displayGamePath(name) + "\" (" +
                                        platform::displayPath(path) + ")");
    }
    bytes = std::move(content).str();
    gamePath = name;
    position = 0;
    opened = true;
    indexCommandLines();
}

void ScenarioFile::close()
{
    opened = false;
    commandIndex.clear();
    bytes.clear();
    bytes.shrink_to_fit();
    position = 0;
}

std::pair<std::size_t, std::size_t> ScenarioFile::lineBounds(std::size_t from) const
{
    const std::size_t cr = bytes.find('\r', from);
    if (cr == std::string::npos)
        return {bytes.size(), bytes.size()};
    const bool crlf = cr + 1 < bytes.size() && bytes[cr + 1] == '\n';
    return {cr, cr + (crlf ? 2 : 1)};
}

std::string ScenarioFile::readLine()
{
    if (atEnd()) {
        throw platform::EndOfFileError("Input past end of file: the scenario file \"" +
                                       platform::displayGamePath(gamePath) +
                                       "\" ended where another line was needed");
    }
    const auto [end, next] = lineBounds(position);
    std::string line = bytes.substr(position, end - position);
    position = next;
    return line;
}

bool ScenarioFile::seekAfterCommand(std::string_view commandText)
{
    const auto found = commandIndex.find(commandText);
    if (found == commandIndex.end()) {
        seekToEnd();
        return false;
    }
    position = found->second;
    return true;
}

void ScenarioFile::indexCommandLines()
{
    const std::string_view all(bytes);
    for (std::size_t at = 0; at < all.size();) {
        const auto [end, next] = lineBounds(at);
        if (all[at] == '.')
            commandIndex.try_emplace(all.substr(at + 1, end - at - 1), next);
        at = next;
    }
}
