/*
 * Lays out and draws a chart in a box on a ReportCanvas. drawReportChart draws the frame and the
 * title, then leaves the rest to drawPie, or to seriesLegend and drawAxes, with the legend's
 * height taken off the plot's area. The axis range comes from reportChartTicks, whose first and
 * last ticks become the ends of the scale. Coordinates are points with y growing downwards, so
 * text is measured through the canvas before it is placed and larger values get a smaller y.
 */
#include "ReportChartDrawing.h"

#include "ReportChartPalette.h"
#include "ReportValueFormat.h"

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;
using Font = ReportCanvas::Font;

const QString reportChartNoData = u"Sem dados"_s;

namespace {
constexpr double titleSize = 10;
constexpr double labelSize = 7;
constexpr double legendSize = 7.5;
constexpr double swatch = 7;
constexpr double pi = 3.14159265358979323846;
// Category names turned on the axis: at 45 degrees, each at most this long.
constexpr double turnedLabelRoom = 70;
constexpr double turn = 45;
const QColor gridColor(0xb0, 0xb0, 0xb0);
const QString ellipsis = QString(QChar(0x2026));

QString cut(const ReportCanvas &canvas, const QString &text, double width, Font font, double size)
{
    if (canvas.textWidth(text, font, size) <= width)
        return text;
    QString shown = text;
    // Measured again after each dropped character; when no character fits, the ellipsis alone is
    // returned, even if it is wider than the room.
    while (!shown.isEmpty() &&
           canvas.textWidth(QString(shown + ellipsis), font, size) > width)
        shown.chop(1);
    return shown + ellipsis;
}

// Finds the decimals that keep neighbouring tick labels different: a step of 0.5 gives ceil(0.301)
// = 1, a step of 0.02 gives ceil(1.699) = 2. Subtracting 1e-9 keeps a rounding error in log10 from
// adding a decimal to an exact power of ten.
int decimalsOf(const QList<double> &ticks)
{
    const double step = ticks.size() > 1 ? ticks.at(1) - ticks.at(0) : 1;
    if (step >= 1 || step <= 0)
        return 0;
    return std::min(6, int(std::ceil(-std::log10(step) - 1e-9)));
}

QString axisNumber(double value, int decimals)
{
    // A tiny remainder around zero becomes a plain 0, which also drops its minus sign.
    return formatBrazilianNumber(std::abs(value) < 1e-12 ? 0 : value, decimals, true);
}

void frame(ReportCanvas &canvas, const QRectF &r, double width = 0.5)
{
    canvas.drawLine(r.left(), r.top(), r.right(), r.top(), width);
    canvas.drawLine(r.right(), r.top(), r.right(), r.bottom(), width);
    canvas.drawLine(r.right(), r.bottom(), r.left(), r.bottom(), width);
    canvas.drawLine(r.left(), r.bottom(), r.left(), r.top(), width);
}

void drawCentered(ReportCanvas &canvas, double centre, double baseline, const QString &text,
                  Font font, double size)
{
    canvas.drawText(centre - canvas.textWidth(text, font, size) / 2, baseline, text, font, size);
}

void fillBox(ReportCanvas &canvas, const QRectF &r, const QColor &color)
{
    canvas.fillPolygon({r.topLeft(), r.topRight(), r.bottomRight(), r.bottomLeft()}, color);
}

QColor barColor(const ReportChartData &data, int series, int category)
{
    // One series: every bar alike but "Outros"; several: a colour per series.
    if (data.series.size() == 1 && category == data.categories.size() - 1 &&
        data.categories.last() == u"Outros"_s)
        return ReportChartPalette::others();
    return ReportChartPalette::color(series);
}

// The legend of the series under the plot, in rows; its height.
double seriesLegend(ReportCanvas &canvas, const ReportChartData &data, const QRectF &box,
                    bool lines, bool draw)
{
    // The first loop only places the entries; the y of a place is its row, counted from 1, not a
    // coordinate.
    double x = box.left();
    double rows = 1;
    QList<QPointF> places;
    for (int s = 0; s < data.series.size(); ++s) {
        const QString caption = cut(canvas, data.series.at(s).caption, box.width() / 2,
                                    Font::Regular, legendSize);
        // Swatch, gap, caption and the space before the next entry: a caption 40 wide takes 7 + 3
        // + 40 + 10 = 60.
        const double w = swatch + 3 + canvas.textWidth(caption, Font::Regular, legendSize) + 10;
        // An entry already at the left edge stays there, since a new row would give it no more
        // room.
        if (x + w > box.right() && x > box.left()) {
            x = box.left();
            rows += 1;
        }
        places.append({x, rows});
        x += w;
    }
    // Two rows take 2 * (7 + 4) + 2 = 24 points.
    const double height = rows * (swatch + 4) + 2;
    if (!draw)
        return height;
    for (int s = 0; s < data.series.size(); ++s) {
        const QString caption = cut(canvas, data.series.at(s).caption, box.width() / 2,
                                    Font::Regular, legendSize);
        const double sx = places.at(s).x();
        const double sy = box.bottom() - height + (places.at(s).y() - 1) * (swatch + 4) + 2;
        const QColor color = ReportChartPalette::color(s);
        if (lines) {
            // The sample is only 11 points long, so its dashes are half as long as those in the
            // plot.
            canvas.strokePolyline({{sx, sy + swatch / 2}, {sx + swatch + 4, sy + swatch / 2}}, 1.6,
                                  color, ReportChartPalette::dashOf(s) / 2);
        } else {
            // A square drawn as a wide stroke: bars alone are filled boxes.
            canvas.strokePolyline({{sx, sy + swatch / 2}, {sx + swatch, sy + swatch / 2}}, swatch,
                                  color, 0);
        }
        canvas.drawText(sx + swatch + (lines ? 7 : 3), sy + swatch - 0.5, caption, Font::Regular,
                        legendSize);
    }
    return height;
}

void drawAxes(ReportCanvas &canvas, const ReportChart &chart, const ReportChartData &data,
              const QRectF &area)
{
    const bool horizontal = chart.type == ReportChartType::HorizontalBar;
    const bool lines = chart.type == ReportChartType::Line;
    // Starting both at 0 keeps zero, from which the bars grow, on the axis: values from 40 to 90
    // give 0 to 90, and values from -5 to -2 give -5 to 0.
    double low = 0, high = 0;
    for (const ReportChartSeriesValues &s : data.series) {
        for (const double v : s.values) {
            low = std::min(low, v);
            high = std::max(high, v);
        }
    }
    // This happens when all values are zero; an empty range would make the scaling below divide by
    // zero.
    if (high == low)
        high = low + 1;
    const QList<double> ticks = reportChartTicks(low, high);
    // The scale widens to the outer ticks: with ticks 20 apart, 0 to 90 becomes 0 to 100.
    low = ticks.first();
    high = ticks.last();
    const int decimals = decimalsOf(ticks);
    QStringList tickTexts;
    double widestTick = 0;
    for (const double t : ticks) {
        tickTexts.append(axisNumber(t, decimals));
        widestTick = std::max(widestTick, canvas.textWidth(tickTexts.last(), Font::Regular, labelSize));
    }
    const int n = int(data.categories.size());

    if (horizontal) {
        // Names at the left (cut to a third of the width), values along the bottom.
        double widestName = 0;
        QStringList names;
        for (const QString &c : data.categories) {
            names.append(cut(canvas, c, area.width() / 3, Font::Regular, labelSize));
            widestName = std::max(widestName, canvas.textWidth(names.last(), Font::Regular, labelSize));
        }
        // Half the widest tick text stays free at the right, because the last one is centred on
        // the plot's edge.
        const QRectF plot(area.left() + widestName + 4, area.top() + 2,
                          area.width() - widestName - 4 - widestTick / 2, area.height() - labelSize - 6);
        const auto xOf = [&](double v) { return plot.left() + (v - low) / (high - low) * plot.width(); };
        for (int t = 0; t < ticks.size(); ++t) {
            const double x = xOf(ticks.at(t));
            canvas.strokePolyline({{x, plot.top()}, {x, plot.bottom()}}, 0.3, gridColor, 0);
            drawCentered(canvas, x, plot.bottom() + labelSize + 3, tickTexts.at(t), Font::Regular,
                         labelSize);
        }
        const double slot = plot.height() / n;
        const int seriesCount = int(data.series.size());
        // The bars share 70% of the slot, with 15% free on each side: a slot of 30 with 3 series
        // gives bars of 7 that start 4.5 into it.
        const double bar = slot * 0.7 / seriesCount;
        for (int c = 0; c < n; ++c) {
            const double top = plot.top() + c * slot + slot * 0.15;
            canvas.drawText(plot.left() - 3 - canvas.textWidth(names.at(c), Font::Regular, labelSize),
                            plot.top() + c * slot + slot / 2 + labelSize * 0.35, names.at(c),
                            Font::Regular, labelSize);
            for (int s = 0; s < seriesCount; ++s) {
                const double v = data.series.at(s).values.at(c);
                // Negative values run left from zero, so the box takes the smaller x and the
                // absolute difference.
                const double x0 = xOf(0), x1 = xOf(v);
                fillBox(canvas, QRectF(std::min(x0, x1), top + s * bar, std::abs(x1 - x0), bar),
                        barColor(data, s, c));
            }
        }
        // Drawn after the bars so that they do not cover it; with negative values it stands away
        // from the plot's left edge.
        canvas.drawLine(xOf(0), plot.top(), xOf(0), plot.bottom(), 0.6);
        canvas.drawLine(plot.left(), plot.bottom(), plot.right(), plot.bottom(), 0.6);
        return;
    }

    // Values at the left, categories along the bottom: side by side when they fit their slot,
    // else turned, each cut to its room.
    double left = area.left() + widestTick + 4;
    double slot = (area.right() - left) / n;
    bool turned = false;
    // One name too wide for its slot turns them all, so that the axis has a single style.
    for (const QString &c : data.categories)
        turned = turned || canvas.textWidth(c, Font::Regular, labelSize) > slot - 2;
    QStringList names;
    double nameRoom = 0;
    for (const QString &c : data.categories) {
        names.append(cut(canvas, c, turned ? turnedLabelRoom : slot - 2, Font::Regular, labelSize));
        nameRoom = std::max(nameRoom, canvas.textWidth(names.last(), Font::Regular, labelSize));
    }
    if (turned) {
        // The first name, turned, reaches left of its slot: the plot moves right to keep it in.
        const double reach = canvas.textWidth(names.first(), Font::Regular, labelSize) *
                             std::cos(turn * pi / 180);
        // A first name 60 wide reaches 60 * 0.707 = 42.4 back from its slot's centre, so with a
        // slot of 20 the plot starts at least 32.4 in. Moving the left edge narrows the slots,
        // hence the new slot below.
        left = std::max(left, area.left() + reach - slot / 2);
        slot = (area.right() - left) / n;
    }
    // Turned names whose longest is 60 need 42.4 of height, plus 11 for the letters and the gap.
    const double below = turned ? nameRoom * std::sin(turn * pi / 180) + labelSize + 4
                                : labelSize + 5;
    // The plot starts a line of text lower, since the top tick's label is centred on its upper
    // edge; it keeps at least 10 points of height however long the names are.
    const QRectF plot(left, area.top() + labelSize, area.right() - left,
                      std::max(10.0, area.height() - below - labelSize));
    const auto yOf = [&](double v) { return plot.bottom() - (v - low) / (high - low) * plot.height(); };
    for (int t = 0; t < ticks.size(); ++t) {
        const double y = yOf(ticks.at(t));
        canvas.strokePolyline({{plot.left(), y}, {plot.right(), y}}, 0.3, gridColor, 0);
        canvas.drawText(plot.left() - 3 - canvas.textWidth(tickTexts.at(t), Font::Regular, labelSize),
                        y + labelSize * 0.35, tickTexts.at(t), Font::Regular, labelSize);
    }
    // Turned names stand slot * sin(turn) apart: closer than a line of text, only every few is
    // drawn, so that none runs over the next (59 months leave room for about one in three).
    const int every =
        turned ? std::max(1, int(std::ceil(labelSize * 1.25 / (slot * std::sin(turn * pi / 180)))))
               : 1;
    for (int c = 0; c < n; ++c) {
        // With a slot of 4, turned names stand 2.83 apart but need 8.75, so ceil(3.09) = 4 and
        // names 0, 4, 8 and so on are drawn.
        if (c % every != 0)
            continue;
        const double centre = plot.left() + c * slot + slot / 2;
        if (turned) {
            // Ending under its slot, rising to the right.
            const double w = canvas.textWidth(names.at(c), Font::Regular, labelSize);
            const double k = std::cos(turn * pi / 180);
            // The start moves left and down by the name's own extent, so that its end lies under
            // the slot. One factor serves both directions only because sine and cosine are equal
            // at 45 degrees; another angle needs the sine for the y.
            canvas.drawRotatedText(centre + labelSize * 0.3 - w * k, plot.bottom() + 4 + w * k,
                                   names.at(c), Font::Regular, labelSize, turn);
        } else {
            drawCentered(canvas, centre, plot.bottom() + labelSize + 3, names.at(c), Font::Regular,
                         labelSize);
        }
    }
    const int seriesCount = int(data.series.size());
    if (lines) {
        for (int s = 0; s < seriesCount; ++s) {
            QList<QPointF> points;
            for (int c = 0; c < n; ++c)
                points.append({plot.left() + c * slot + slot / 2, yOf(data.series.at(s).values.at(c))});
            const QColor color = ReportChartPalette::color(s);
            canvas.strokePolyline(points, 1.6, color, ReportChartPalette::dashOf(s));
            // The square markers also make a single category visible, whose line has no length.
            for (const QPointF &p : std::as_const(points))
                fillBox(canvas, QRectF(p.x() - 2, p.y() - 2, 4, 4), color);
        }
    } else {
        const double bar = slot * 0.7 / seriesCount;
        for (int c = 0; c < n; ++c) {
            const double start = plot.left() + c * slot + slot * 0.15;
            for (int s = 0; s < seriesCount; ++s) {
                // As in the horizontal chart, a negative value's box runs from zero the other way,
                // here downwards.
                const double y0 = yOf(0), y1 = yOf(data.series.at(s).values.at(c));
                fillBox(canvas, QRectF(start + s * bar, std::min(y0, y1), bar, std::abs(y1 - y0)),
                        barColor(data, s, c));
            }
        }
    }
    canvas.drawLine(plot.left(), yOf(0), plot.right(), yOf(0), 0.6);
    canvas.drawLine(plot.left(), plot.top(), plot.left(), plot.bottom(), 0.6);
}

// Draws the first series only. Negative values count as zero in the total and in the slices: 30,
// -10 and 10 give shares of 75%, 0% and 25%.
void drawPie(ReportCanvas &canvas, const ReportChartData &data, const QRectF &area)
{
    const QList<double> &values = data.series.first().values;
    double total = 0;
    for (const double v : values)
        total += std::max(0.0, v);
    // Without a positive value there is nothing to share out, and the divisions by total below
    // would fail.
    if (total <= 0) {
        drawCentered(canvas, area.center().x(), area.center().y(), reportChartNoData, Font::Regular,
                     legendSize + 1);
        return;
    }
    // The pie at the left, its legend (name and share) at the right.
    const double diameter = std::min(area.height() - 4, area.width() * 0.5);
    const QPointF centre(area.left() + diameter / 2 + 2, area.top() + area.height() / 2);
    const double radius = diameter / 2;
    const int n = int(data.categories.size());
    double angle = 90; // the first slice starts at the top and goes clockwise
    const bool lastIsOthers = data.categories.last() == u"Outros"_s;
    for (int c = 0; c < n; ++c) {
        const double sweep = std::max(0.0, values.at(c)) / total * 360;
        // A slice without size is not drawn, but its category still gets a legend entry with 0%.
        if (sweep <= 0)
            continue;
        QList<QPointF> wedge{centre};
        // The arc is made of chords of at most 3 degrees: a quarter of the pie gets 30 of them.
        const int steps = std::max(2, int(std::ceil(sweep / 3)));
        for (int i = 0; i <= steps; ++i) {
            // The angle falls as i grows, which runs clockwise; the sine is subtracted below
            // because y grows downwards.
            const double a = (angle - sweep * i / steps) * pi / 180;
            wedge.append({centre.x() + radius * std::cos(a), centre.y() - radius * std::sin(a)});
        }
        const QColor color = lastIsOthers && c == n - 1 ? ReportChartPalette::others()
                                                        : ReportChartPalette::color(c);
        canvas.fillPolygon(wedge, color);
        // Back to the centre, so that the white outline also covers the slice's second straight
        // side.
        wedge.append(centre);
        canvas.strokePolyline(wedge, 0.8, Qt::white, 0);
        angle -= sweep;
    }
    const double lx = centre.x() + radius + 12;
    const double room = area.right() - lx - swatch - 3;
    // Rows shrink to fit: 10 categories in a height of 64 get (64 - 4) / 10 = 6 each instead of
    // 11, with text of size 4.5.
    const double step = std::min(swatch + 4, (area.height() - 4) / n);
    double y = area.top() + std::max(2.0, (area.height() - step * n) / 2);
    const double size = std::min(legendSize, step - 1.5);
    for (int c = 0; c < n; ++c) {
        const QColor color = lastIsOthers && c == n - 1 ? ReportChartPalette::others()
                                                        : ReportChartPalette::color(c);
        fillBox(canvas, QRectF(lx, y, std::min(swatch, step - 1.5), std::min(swatch, step - 1.5)), color);
        const QString share = formatBrazilianNumber(std::max(0.0, values.at(c)) / total * 100, 1,
                                                    true) + u" %"_s;
        // The share and 8 points are taken off the room first, so that only the name is cut and
        // the percentage stays whole.
        const QString text = cut(canvas, data.categories.at(c), room - canvas.textWidth(share, Font::Regular, size) - 8,
                                 Font::Regular, size) + u"  "_s + share;
        canvas.drawText(lx + swatch + 3, y + std::min(swatch, step - 1.5) - 0.5, text, Font::Regular, size);
        y += step;
    }
}
} // namespace

// Picks the smallest step of 1, 2, 5 or 10 times a power of ten that is not below the rough one.
// For 0 to 90 with a count of 5, the rough step is 18 and the power 10, so the step is 20 and the
// ticks run from 0 to 100. The count is a guide to the step, not the number of ticks returned.
QList<double> reportChartTicks(double low, double high, int count)
{
    // Negating the comparison also catches NaN, for which every ordering test is false.
    if (!(high > low) || !std::isfinite(low) || !std::isfinite(high))
        return {low, low + 1};
    const double rough = (high - low) / std::max(1, count);
    const double power = std::pow(10, std::floor(std::log10(rough)));
    double step = power;
    for (const double k : {1.0, 2.0, 5.0, 10.0}) {
        step = k * power;
        if (step >= rough)
            break;
    }
    QList<double> ticks;
    // Starts at the multiple of the step at or below low; the 1e-9 keeps a quotient such as
    // 2.9999999999 from falling to 2.
    const double first = std::floor(low / step + 1e-9) * step;
    for (double t = first; ; t += step) {
        ticks.append(std::abs(t) < step * 1e-9 ? 0 : t);
        // Tested after the tick is added, so the last one reaches high; the size limit ends the
        // loop even if adding the step no longer changes t.
        if (t >= high - step * 1e-9 || ticks.size() > 100)
            break;
    }
    return ticks;
}

void drawReportChart(ReportCanvas &canvas, const ReportChart &chart, const ReportChartData &data,
                     const QRectF &box)
{
    frame(canvas, box, 0.4);
    const QRectF inner = box.adjusted(6, 4, -6, -4);
    const QString title = cut(canvas, chart.title, inner.width(), Font::Bold, titleSize);
    drawCentered(canvas, inner.center().x(), inner.top() + titleSize, title, Font::Bold, titleSize);
    QRectF area = inner.adjusted(0, titleSize + 6, 0, 0);
    if (data.isEmpty()) {
        drawCentered(canvas, area.center().x(), area.center().y(), reportChartNoData, Font::Regular,
                     legendSize + 1);
        return;
    }
    if (chart.type == ReportChartType::Pie) {
        drawPie(canvas, data, area);
        return;
    }
    const bool lines = chart.type == ReportChartType::Line;
    // The first call only measures. The area shrinks after the second, because both must see the
    // same box to agree on rows and height.
    const double legend = seriesLegend(canvas, data, area, lines, false);
    seriesLegend(canvas, data, area, lines, true);
    area.setBottom(area.bottom() - legend - 2);
    drawAxes(canvas, chart, data, area);
}
