#include "platform/ui/raster.h"

#include <algorithm>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#define RASTER_UNDER_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define RASTER_UNDER_ASAN 1
#endif
#endif

#ifdef RASTER_UNDER_ASAN
#include <sanitizer/asan_interface.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#endif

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

// The source column of each visible target column, -1 where it lies outside the picture
// (black), so that a row is one lookup a pixel; and the span of source columns a row reads.
struct ColumnMap {
    std::vector<int> of;
    int lowest = 0;
    int highest = -1; // below lowest when the row reads no source pixel
    bool block = false; // an unscaled row inside the picture: one block copy
};

#ifdef RASTER_UNDER_ASAN
// Under AddressSanitizer a scaled row is checked as whole spans, the source pixels it reads,
// the column map and the target pixels it writes, and then its pixel loop runs unchecked.
// Everything the loop touches lies inside those spans, so a bad row is reported as surely
// as by a check on each pixel, where a stretched frame of the stage made 300 000 of them.
// A pointer inside an aligned span of live memory is neither null, nor misaligned, nor
// past the end of the address space, so the undefined-behaviour checks of those three are
// left out of the loop too.
template <typename T>
[[gnu::noinline]] void requireAddressable(const T* begin, int count, bool write)
{
    if (count <= 0)
        return;
    if (reinterpret_cast<std::uintptr_t>(begin) % alignof(T) != 0) {
        std::fprintf(stderr, "raster: a row at %p is not aligned\n", static_cast<const void*>(begin));
        std::abort();
    }
    const std::size_t bytes = sizeof(T) * static_cast<std::size_t>(count);
    if (void* bad = __asan_region_is_poisoned(const_cast<T*>(begin), bytes)) {
        __asan_report_error(__builtin_return_address(0), __builtin_frame_address(0),
                            __builtin_frame_address(0), bad, write, sizeof(T));
    }
}
#define RASTER_SPAN_CHECKED                                                                  \
    __attribute__((no_sanitize("address", "null", "alignment", "pointer-overflow")))
#else
#define RASTER_SPAN_CHECKED
#endif

// A scaled row: each target pixel from its column of the source row (-1: black).
RASTER_SPAN_CHECKED void scaleRow(QRgb* out, const QRgb* in, const int* columnOf, int width)
{
    for (int x = 0; x < width; ++x) {
        const int sx = columnOf[x];
        out[x] = sx >= 0 ? in[sx] : black;
    }
}

// One target row from one source row.
void copyRow(QRgb* out, const QRgb* in, const ColumnMap& columns)
{
    const int width = static_cast<int>(columns.of.size());
    if (columns.block) {
        std::copy_n(in + columns.of.front(), width, out);
        return;
    }
#ifdef RASTER_UNDER_ASAN
    requireAddressable(in + columns.lowest, columns.highest - columns.lowest + 1, false);
    requireAddressable(columns.of.data(), width, false);
    requireAddressable(out, width, true);
#endif
    scaleRow(out, in, columns.of.data(), width);
}

ColumnMap columnMap(const QRect& to, const QRect& visible, const QRect& from, int sourceWidth)
{
    ColumnMap map;
    map.of = nearestMap(from.x(), from.width(), to.width());
    map.of.erase(map.of.begin(), map.of.begin() + (visible.left() - to.x()));
    map.of.resize(static_cast<std::size_t>(visible.width()));
    map.block = from.width() == to.width() && map.of.front() >= 0 &&
                map.of.front() + visible.width() <= sourceWidth;
    map.lowest = sourceWidth;
    for (int& column : map.of) {
        if (column < 0 || column >= sourceWidth) {
            column = -1;
            continue;
        }
        map.lowest = std::min(map.lowest, column);
        map.highest = std::max(map.highest, column);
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
    const int sourceWidth = source.width();
    const int sourceHeight = source.height();
    const ColumnMap columns = columnMap(to, visible, from, sourceWidth);
    const std::vector<int> rows = nearestMap(from.y(), from.height(), to.height());
    const int width = visible.width();
    // A row drawn from the same source row as the one above it (a stretch, or black below
    // the picture) is a copy of that row: one block copy instead of a lookup a pixel.
    const QRgb* above = nullptr;
    int aboveSource = 0;
    for (int y = visible.top(); y <= visible.bottom(); ++y) {
        int sy = rows[static_cast<std::size_t>(y - to.y())];
        if (sy < 0 || sy >= sourceHeight)
            sy = -1;
        QRgb* const out = reinterpret_cast<QRgb*>(target.scanLine(y)) + visible.left();
        if (above && sy == aboveSource)
            std::copy_n(above, width, out);
        else if (sy < 0)
            std::fill_n(out, width, black);
        else
            copyRow(out, reinterpret_cast<const QRgb*>(source.constScanLine(sy)), columns);
        above = out;
        aboveSource = sy;
    }
}

void plainCopy(QImage& target, const QPoint& at, const QImage& source)
{
    stretchCopy(target, QRect(at, source.size()), source, source.rect());
}

void fillBox(QImage& target, const QRect& box, QRgb color)
{
    const QRect visible = box.intersected(target.rect());
    const QRgb* above = nullptr;
    for (int y = visible.top(); y <= visible.bottom(); ++y) {
        QRgb* const out = reinterpret_cast<QRgb*>(target.scanLine(y)) + visible.left();
        if (above)
            std::copy_n(above, visible.width(), out);
        else
            std::fill_n(out, visible.width(), color);
        above = out;
    }
}

} // namespace platform::ui
