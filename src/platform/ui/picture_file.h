#pragma once

#include <QImage>
#include <cstddef>
#include <filesystem>
#include <string_view>

#include "platform/files/game_folder.h"

namespace platform::ui {

// Loads a picture (JPEG, BMP, ICO, GIF or PNG) named by a game path, as a 32-bit image.
// A missing file is FileNotFoundError; a file that does not decode is FileAccessError; both
// name the file. The last few pictures decoded are kept and handed out again, shared, while
// their file is unchanged.
QImage loadPicture(const GameFolder& folder, std::string_view gamePath);

// Decodes the picture in a file into the kept pictures, unless it is there already, so that
// loadPicture of it later finds it; for any thread. A file that is missing or does not
// decode is left for loadPicture to report: nothing is kept and nothing is said. Returns
// whether the picture is now kept.
bool preparePicture(const std::filesystem::path& file);

// The bytes the kept pictures hold at most (4 MiB unless set), and hold now. A lower bound
// lets the oldest go at once.
std::size_t keptPictureLimit();
std::size_t keptPictureBytes();
void setKeptPictureLimit(std::size_t bytes);

} // namespace platform::ui
