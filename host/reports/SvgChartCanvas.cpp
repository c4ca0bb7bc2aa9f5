/*
 * Builds an SVG image as one string, each drawing call appending its element, so later shapes
 * paint over earlier ones. open() has to come first, as it sets the page size and loads the
 * metrics that text measuring needs. beginPage() then starts the string and endPage() closes the
 * root element, so svg() is well-formed only after that. The viewBox equals the size in points, so
 * coordinates pass through unscaled.
 */
#include "SvgChartCanvas.h"

using namespace Qt::StringLiterals;

namespace {
// QString::number ignores the locale, so 1.5 gives "1.50" everywhere; a decimal comma would break
// the point lists.
QString n(double value)
{
    return QString::number(value, 'f', 2);
}

// (10, 20) and (30, 5.5) give "10.00,20.00 30.00,5.50"; an empty list gives an empty string.
QString points(const QList<QPointF> &list)
{
    QString out;
    for (const QPointF &p : list) {
        if (!out.isEmpty())
            out += u' ';
        out += n(p.x()) + u',' + n(p.y());
    }
    return out;
}
} // namespace

// The path goes unused because the image stays in memory; only loading the metrics can fail.
bool SvgChartCanvas::open(const QString &, QSizeF pageSize, QString *error)
{
    size_ = pageSize;
    return metrics_.load(error);
}

double SvgChartCanvas::textWidth(QStringView text, Font font, double size) const
{
    return metrics_.textWidth(text, font == Font::Bold, size);
}

void SvgChartCanvas::beginPage()
{
    // Assigned, not appended: a new page replaces the one before.
    svg_ = u"<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%1pt\" height=\"%2pt\" "
           u"viewBox=\"0 0 %1 %2\" font-family=\"Helvetica, Arial, 'Liberation Sans', sans-serif\">"_s
               .arg(n(size_.width()), n(size_.height()));
}

void SvgChartCanvas::text(double x, double baseline, QStringView text, Font font, double size,
                          const QString &transform)
{
    if (text.isEmpty())
        return;
    // The caller's text is joined on after arg() has run, so a "%1" inside it is not taken for a
    // placeholder.
    svg_ += u"<text x=\"%1\" y=\"%2\" font-size=\"%3\"%4%5>"_s.arg(
                n(x), n(baseline), n(size),
                font == Font::Bold ? u" font-weight=\"bold\""_s : QString(),
                transform.isEmpty() ? QString() : u" transform=\""_s + transform + u'"') +
            text.toString().toHtmlEscaped() + u"</text>"_s;
}

void SvgChartCanvas::drawText(double x, double baseline, QStringView t, Font font, double size)
{
    text(x, baseline, t, font, size, {});
}

void SvgChartCanvas::drawWithPageCount(double right, double baseline, QStringView prefix,
                                       Font font, double size)
{
    // Right-aligned by measuring: with right at 500 and a width of 120, the text starts at 380.
    drawText(right - textWidth(prefix, font, size), baseline, prefix, font, size);
}

void SvgChartCanvas::drawLine(double x1, double y1, double x2, double y2, double width)
{
    svg_ += u"<line x1=\"%1\" y1=\"%2\" x2=\"%3\" y2=\"%4\" stroke=\"#000\" stroke-width=\"%5\"/>"_s
                .arg(n(x1), n(y1), n(x2), n(y2), n(width));
}

void SvgChartCanvas::fillRect(double x, double y, double width, double height, double gray)
{
    // Gray runs from 0 (black) to 1 (white); 0.5 gives 127, written as #7f7f7f.
    const int level = int(gray * 255);
    svg_ += u"<rect x=\"%1\" y=\"%2\" width=\"%3\" height=\"%4\" fill=\"%5\"/>"_s.arg(
        n(x), n(y), n(width), n(height), QColor(level, level, level).name());
}

void SvgChartCanvas::fillPolygon(const QList<QPointF> &list, const QColor &color)
{
    // Four corners of an upright box are a bar: a <rect>, as a reader of the page expects.
    if (list.size() == 4 && list.at(0).y() == list.at(1).y() && list.at(1).x() == list.at(2).x() &&
        list.at(2).y() == list.at(3).y() && list.at(3).x() == list.at(0).x()) {
        // Corners 0 and 2 are opposite. A bar listed from its base up, (10, 100) to (30, 40), has
        // height -60, which SVG does not accept; normalized() makes it y 40, height 60.
        const QRectF r = QRectF(list.at(0), list.at(2)).normalized();
        svg_ += u"<rect class=\"bar\" x=\"%1\" y=\"%2\" width=\"%3\" height=\"%4\" fill=\"%5\"/>"_s
                    .arg(n(r.x()), n(r.y()), n(r.width()), n(r.height()), color.name());
        return;
    }
    svg_ += u"<polygon points=\"%1\" fill=\"%2\"/>"_s.arg(points(list), color.name());
}

void SvgChartCanvas::strokePolyline(const QList<QPointF> &list, double width, const QColor &color,
                                    double dash)
{
    // A dash of 4 gives dashes and gaps of 4 points each; zero or less leaves the line solid.
    svg_ += u"<polyline points=\"%1\" fill=\"none\" stroke=\"%2\" stroke-width=\"%3\" "
            u"stroke-linejoin=\"round\"%4/>"_s.arg(
                points(list), color.name(), n(width),
                dash > 0 ? u" stroke-dasharray=\"%1 %1\""_s.arg(n(dash)) : QString());
}

void SvgChartCanvas::drawRotatedText(double x, double baseline, QStringView t, Font font,
                                     double size, double degrees)
{
    // SVG turns clockwise for positive angles, so the sign is flipped: 90 degrees makes the text
    // read upwards, turning about its own start point.
    text(x, baseline, t, font, size, u"rotate(%1 %2 %3)"_s.arg(n(-degrees), n(x), n(baseline)));
}

void SvgChartCanvas::endPage()
{
    svg_ += u"</svg>"_s;
}

bool SvgChartCanvas::close(QString *)
{
    return true;
}
