#pragma once

#include <QImage>
#include <string_view>

#include "platform/files/game_folder.h"

namespace platform::ui {

// Loads a picture (JPEG, BMP, ICO, GIF or PNG) named by a game path, as a 32-bit image.
// A missing file is FileNotFoundError; a file that does not decode is FileAccessError; both
// name the file. The last few pictures decoded are kept and handed out again, shared, while
// their file is unchanged.
QImage loadPicture(const GameFolder& folder, std::string_view gamePath);

} // namespace platform::ui
