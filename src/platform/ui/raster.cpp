#include "platform/ui/raster.h"

#include <algorithm>
#include <vector>

namespace platform::ui {

namespace {

constexpr QRgb black = 0xFF000000u;

// The source coordinate for each target offset 0 .. targetSize - 1: the offset scaled by
// sourceSize / targetSize, rounded down, measured from sourceStart.
std::vector<int> nearestMap(int sourceStart, int sourceSize, int targetSize)
{
    std::vector<int> map(static_cast<std::size_t>(targetSize));
    for (int t = 0; t < targetSize; ++t) {
        const long long scaled = static_cast<long long>(t) * sourceSize / targetSize;
        map[static_cast<std::size_t>(t)] = sourceStart + static_cast<int>(scaled);
    }
    return map;
}

} // namespace

void stretchCopy(QImage& target, const QRect& to, const QImage& source, const QRect& from)
{
    if (to.width() <= 0 || to.height() <= 0 || from.width() <= 0 || from.height() <= 0)
        return;
    const QRect visible = to.intersected(target.rect());
    if (visible.isEmpty())
        return;
    const std::vector<int> columns = nearestMap(from.x(), from.width(), to.width());
    const std::vector<int> rows = nearestMap(from.y(), from.height(), to.height());
    const int sourceWidth = source.width();
    const int sourceHeight = source.height();
    // An unscaled row whose source lies inside the picture is one block copy.
    const int firstColumn = columns[static_cast<std::size_t>(visible.left() - to.x())];
    const bool rowsAreBlocks = from.width() == to.width() && firstColumn >= 0 &&
                               firstColumn + visible.width() <= sourceWidth;
    for (int y = visible.top(); y <= visible.bottom(); ++y) {
        const int sy = rows[static_cast<std::size_t>(y - to.y())];
        auto* out = reinterpret_cast<QRgb*>(target.scanLine(y));
        const bool rowInside = sy >= 0 && sy < sourceHeight;
        const auto* in = rowInside ? reinterpret_cast<const QRgb*>(source.constScanLine(sy))
                                   : nullptr;
        if (in && rowsAreBlocks) {
            std::copy_n(in + firstColumn, visible.width(), out + visible.left());
            continue;
        }
        for (int x = visible.left(); x <= visible.right(); ++x) {
            const int sx = columns[static_cast<std::size_t>(x - to.x())];
            out[x] = (in && sx >= 0 && sx < sourceWidth) ? in[sx] : black;
        }
    }
}

void plainCopy(QImage& target, const QPoint& at, const QImage& source)
{
    stretchCopy(target, QRect(at, source.size()), source, source.rect());
}

void fillBox(QImage& target, const QRect& box, QRgb color)
{
    const QRect visible = box.intersected(target.rect());
    for (int y = visible.top(); y <= visible.bottom(); ++y) {
        auto* out = reinterpret_cast<QRgb*>(target.scanLine(y));
        std::fill(out + visible.left(), out + visible.right() + 1, color);
    }
}

} // namespace platform::ui
