#pragma once

#include <QCursor>
#include <QIcon>
#include <QImage>

namespace platform::ui {

// The window's own pictures (icons, button bitmaps, cursors, the buffer picture), compiled
// into the program. A missing name is a build fault, reported on standard error with an
// empty picture in its place.
QImage designPicture(const char* name);
QIcon designIcon(const char* name);
// A cursor picture whose hot spot is its top-left pixel.
QCursor designCursor(const char* name);

} // namespace platform::ui
