#include <QImage>
#include <gtest/gtest.h>

#include "platform/ui/raster.h"

// The nearest-neighbour copy the transitions draw with, against the rule it keeps: each
// target pixel inside the target image takes the source pixel at its offset scaled by the
// source size over the target size (rounded down), or black where that lies outside the
// source picture; nothing outside the target rectangle changes.

namespace {

QImage numbered(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, 0xFF000000u | static_cast<QRgb>(y * 1000 + x + 1));
    return image;
}

QImage byTheRule(QImage target, const QRect& to, const QImage& source, const QRect& from)
{
    for (int y = 0; y < target.height(); ++y) {
        for (int x = 0; x < target.width(); ++x) {
            if (!to.contains(x, y))
                continue;
            const long long sx = from.x() + static_cast<long long>(x - to.x()) * from.width() / to.width();
            const long long sy = from.y() + static_cast<long long>(y - to.y()) * from.height() / to.height();
            const bool inside = sx >= 0 && sy >= 0 && sx < source.width() && sy < source.height();
            target.setPixel(x, y, inside ? source.pixel(int(sx), int(sy)) : 0xFF000000u);
        }
    }
    return target;
}

TEST(Raster, StretchCopyKeepsTheNearestNeighbourRuleEverywhere)
{
    const QImage source = numbered(40, 30);
    const struct Case {
        const char* what;
        QRect to, from;
    } cases[] = {
        {"unscaled, inside", {5, 4, 20, 10}, {3, 2, 20, 10}},
        {"unscaled, source past its right and bottom", {0, 0, 30, 25}, {20, 15, 30, 25}},
        {"unscaled, source before its left", {2, 2, 20, 10}, {-5, 0, 20, 10}},
        {"squeezed", {0, 0, 17, 30}, {0, 0, 40, 30}},
        {"stretched", {1, 1, 50, 37}, {0, 0, 40, 30}},
        {"one column", {25, 0, 1, 30}, {0, 0, 40, 30}},
        {"clipped at the target's edges", {-7, -3, 60, 45}, {0, 0, 40, 30}},
        {"a strip reaching past the source", {10, 5, 9, 20}, {32, 0, 24, 30}},
        {"entirely outside the target", {70, 70, 5, 5}, {0, 0, 40, 30}},
        {"entirely outside the source", {0, 0, 10, 10}, {100, 100, 10, 10}},
    };
    for (const Case& c : cases) {
        QImage target = numbered(48, 36);
        target.invertPixels();
        const QImage expected = byTheRule(target, c.to, source, c.from);
        platform::ui::stretchCopy(target, c.to, source, c.from);
        EXPECT_EQ(target, expected) << c.what;
    }
}

} // namespace
