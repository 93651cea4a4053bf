#pragma once

#include <QImage>
#include <QRect>

namespace platform::ui {

// Raster copies on 32-bit images, in the manner of the old source-copy blits: no blending,
// every target pixel takes exactly one source pixel. Everything is clipped to the target
// image; source pixels outside the source image read as black, so a rectangle that reaches
// past the picture's edge shows black there, the same at every size and position.

// Stretches the source rectangle `from` of `source` into the rectangle `to` of `target`,
// dropping or repeating whole rows and columns (nearest neighbour). Empty rectangles draw
// nothing.
void stretchCopy(QImage& target, const QRect& to, const QImage& source, const QRect& from);

// Copies the whole of `source` unscaled with its top-left corner at `at`.
void plainCopy(QImage& target, const QPoint& at, const QImage& source);

// Fills a box with one colour.
void fillBox(QImage& target, const QRect& box, QRgb color);

} // namespace platform::ui
