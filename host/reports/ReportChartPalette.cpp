#include "ReportChartPalette.h"

#include <array>

namespace {
// Dark and light alternate, so any two neighbours are far apart in grey.
constexpr std::array<QRgb, 8> colours = {
    0x1f3d7a, // dark blue
    0xf0b43c, // amber
    0x6e2a5c, // plum
    0x8fd0c8, // light teal
    0x3f7d2c, // green
    0xf4a3a8, // pink
    0x7a4a12, // brown
    0xb9c7ee, // pale blue
};
} // namespace

namespace ReportChartPalette {

int size()
{
    return int(colours.size());
}

QColor color(int index)
{
    const int n = size();
    return QColor::fromRgb(colours[std::size_t(((index % n) + n) % n)]);
}

QColor others()
{
    return QColor::fromRgb(0xa0a0a0);
}

double greyOf(const QColor &color)
{
    return 0.299 * color.redF() + 0.587 * color.greenF() + 0.114 * color.blueF();
}

double dashOf(int index)
{
    constexpr double dashes[] = {0, 4, 1.5, 7};
    return dashes[std::size_t(index % 4)];
}

} // namespace ReportChartPalette
