#pragma once

#include <QCursor>
#include <QIcon>
#include <QImage>
#include <QWidget>

namespace platform::ui {

// The window's own pictures (icons, button bitmaps, cursors, the buffer picture), compiled
// into the program. A missing name is a build fault, reported on standard error with an
// empty picture in its place.
QImage designPicture(const char* name);
QIcon designIcon(const char* name);
// A cursor picture whose hot spot is its top-left pixel.
QCursor designCursor(const char* name);
// Gives the widget that cursor picture; a widget that already shows a cursor picture keeps
// it, so a pointer moving over it does not load the picture again and again.
void useDesignCursor(QWidget* widget, const char* name);

} // namespace platform::ui
