#pragma once

#include <QString>

#include <filesystem>
#include <string>
#include <string_view>

namespace platform {

// Text in the game's files and names is Windows code page 932: Shift-JIS with the NEC and
// IBM extensions. Bytes that do not form a character decode to U+FFFD, one per bad byte
// or unassigned pair, and a lead byte cut off at the end of the input also shows as U+FFFD.
QString decodeCp932(std::string_view bytes);

// The reverse, for comparing names. A character code page 932 cannot hold becomes '?'.
std::string encodeCp932(const QString& text);

// The text of a name read from the disk: folders copied from Windows hold names either as
// UTF-8 or as raw code page 932 bytes, so valid UTF-8 is read as UTF-8 and anything else
// as code page 932.
QString decodeFileName(std::string_view bytes);

// A real path as UTF-8 for messages, each component decoded as decodeFileName does.
std::string displayPath(const std::filesystem::path& path);

// A game path (code page 932 bytes) as UTF-8 for messages.
std::string displayGamePath(std::string_view gamePath);

// A value read from a file (code page 932 bytes) as UTF-8 in quotes for messages, cut
// short after 40 characters so a long run of garbage does not flood the error box.
std::string displayQuoted(std::string_view text);

} // namespace platform

namespace platform {

// A name or text written in this program's UTF-8 source, in code page 932 as the game's
// own files and scripts carry it ("\Data\題字.jpg").
std::string toCp932(std::string_view utf8);

} // namespace platform
