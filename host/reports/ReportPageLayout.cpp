#include "ReportPageLayout.h"

#include "ReportBandText.h"
#include "ReportChartDrawing.h"
#include "ReportValueFormat.h"

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;
using Font = ReportCanvas::Font;

namespace {
constexpr double pointsPerMm = 72.0 / 25.4;
constexpr double detailHeight = 10.5;
constexpr double bandHeight = 14;
constexpr double bandLineStep = 10.5; // each further line of a multi-line group text
constexpr double minimumLabelWidth = 40; // a footer's text beside its sums, at the least
constexpr double headerTitleSize = 12;
constexpr double headerTextSize = 7.5;
constexpr double footerHeight = 16;
constexpr double groupIndent = 8;
// The lines kept of a cell or group text that holds line breaks: the rest is cut with "…".
constexpr int maxBandLines = 10;
const QString ellipsis = QString(QChar(0x2026));
const QString continued = u" (continuação)"_s;

QStringList cappedLines(QStringView text)
{
    QStringList lines = reportTextLines(text);
    if (lines.size() > maxBandLines) {
        lines.resize(maxBandLines);
        lines.last() += ellipsis;
    }
    return lines;
}

// Values never shown in part: numbers, and codes (an order number cut short reads as another).
bool isNumber(const ReportFormat &format)
{
    return format.kind == ReportFormat::Kind::Integer || format.kind == ReportFormat::Kind::Number ||
           format.kind == ReportFormat::Kind::Code;
}
} // namespace

ReportPageLayout::ReportPageLayout(ReportCanvas &canvas) : canvas_(canvas) {}

QSizeF ReportPageLayout::pageSize(const ReportPage &page)
{
    const QSizeF portrait =
        page.size == ReportPage::Size::Letter ? QSizeF(612, 792) : QSizeF(595.28, 841.89);
    return page.landscape ? portrait.transposed() : portrait;
}

QList<double> ReportPageLayout::columnWidths(const ReportDefinition &def)
{
    const double room = pageSize(def.page).width() -
                        (def.page.margins.left() + def.page.margins.right()) * pointsPerMm;
    double total = 0;
    for (const ReportColumn &column : def.columns)
        total += column.width * pointsPerMm;
    const double scale = total > room ? room / total : 1.0;
    QList<double> widths;
    for (const ReportColumn &column : def.columns)
        widths.append(column.width * pointsPerMm * scale);
    return widths;
}

bool ReportPageLayout::begin(const ReportRunInfo &info, const QString &path, QString *error)
{
    info_ = info;
    const ReportDefinition &def = *info.definition;
    size_ = pageSize(def.page);
    left_ = def.page.margins.left() * pointsPerMm;
    top_ = def.page.margins.top() * pointsPerMm;
    right_ = size_.width() - def.page.margins.right() * pointsPerMm;
    bottom_ = size_.height() - def.page.margins.bottom() * pointsPerMm;
    if (!canvas_.open(path, size_, error))
        return false;

    columnWidth_ = columnWidths(def);
    double x = left_;
    for (int c = 0; c < def.columns.size(); ++c) {
        columnX_.append(x);
        x += columnWidth_.at(c);
        numberColumn_.append(isNumber(def.columns.at(c).format));
        captions_.append(reportTextOneLine(def.columns.at(c).caption));
    }
    cells_.resize(def.columns.size());
    title_ = reportTextOneLine(def.title);
    runAt_ = info.startedAt.toString(u"dd/MM/yyyy HH:mm:ss"_s);
    summaryLines_ = wrapped(info.filterSummary, right_ - left_, headerTextSize);
    // A summary that would take the page from the rows keeps a third of it.
    const int maxSummaryLines = qMax(1, int((bottom_ - top_) / 3 / (headerTextSize + 2)));
    if (summaryLines_.size() > maxSummaryLines) {
        summaryLines_.resize(maxSummaryLines);
        summaryLines_.last() = fitted(summaryLines_.last() + ellipsis, right_ - left_,
                                      Font::Regular, headerTextSize);
    }
    return true;
}

QStringList ReportPageLayout::wrapped(const QString &text, double width, double size) const
{
    // Each line of the text is a paragraph of its own; a word wider than the line is broken.
    QStringList lines;
    for (const QString &paragraph : reportTextLines(text)) {
        QString line;
        for (QString word : paragraph.split(u' ', Qt::SkipEmptyParts)) {
            const QString candidate = line.isEmpty() ? word : QString(line + u' ' + word);
            if (canvas_.textWidth(candidate, Font::Regular, size) <= width) {
                line = candidate;
                continue;
            }
            if (!line.isEmpty())
                lines.append(line);
            line.clear();
            while (canvas_.textWidth(word, Font::Regular, size) > width) {
                qsizetype n = word.size() - 1;
                while (n > 1 && canvas_.textWidth(QStringView(word).left(n), Font::Regular, size) > width)
                    --n;
                if (n > 1 && word.at(n - 1).isHighSurrogate())
                    --n;
                lines.append(word.left(n));
                word = word.mid(n);
            }
            line = word;
        }
        if (!line.isEmpty())
            lines.append(line);
    }
    return lines;
}

QString ReportPageLayout::fitted(const QString &text, double width, Font font, double size) const
{
    // No WinAnsi character of Helvetica is wider than 1.015 em: a short text fits unmeasured.
    constexpr double widestLatin = 1.015;
    if (text.size() * widestLatin * size <= width &&
        std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x100; }))
        return text;
    if (canvas_.textWidth(text, font, size) <= width)
        return text;
    QString cut = text;
    while (!cut.isEmpty() && canvas_.textWidth(QString(cut + ellipsis), font, size) > width)
        cut.chop(1);
    return cut + ellipsis;
}

void ReportPageLayout::startPage(bool columnHeader)
{
    canvas_.beginPage();
    pageOpen_ = true;
    pageHasBands_ = false;
    ++pages_;
    const ReportDefinition &def = *info_.definition;
    double y = top_ + headerTitleSize;
    canvas_.drawText(left_, y, fitted(title_, (right_ - left_) * 0.6, Font::Bold, headerTitleSize),
                     Font::Bold, headerTitleSize);
    // "Página X de Y" and "Emitido em" end at the right margin, one above the other.
    canvas_.drawWithPageCount(right_, y, u"Página %1 de "_s.arg(pages_), Font::Regular,
                              headerTextSize);
    y += headerTextSize + 3;
    const QString when = u"Emitido em "_s + runAt_;
    canvas_.drawText(right_ - canvas_.textWidth(when, Font::Regular, headerTextSize), y, when,
                     Font::Regular, headerTextSize);
    y += headerTextSize + 3;
    for (const QString &line : summaryLines_) {
        canvas_.drawText(left_, y, line, Font::Regular, headerTextSize);
        y += headerTextSize + 2;
    }
    if (summaryLines_.isEmpty())
        y += headerTextSize + 2;
    y += 2;
    canvas_.drawLine(left_, y, right_, y, 0.8);
    y += 2;
    if (!columnHeader) {
        y_ = y + 4;
        return;
    }
    // Column header
    canvas_.fillRect(left_, y, right_ - left_, bandHeight - 2, 0.88);
    const double baseline = y + bandHeight - 5.5;
    for (int c = 0; c < def.columns.size(); ++c)
        drawCell(c, baseline, captions_.at(c), Font::Bold, detailSize, false);
    y_ = y + bandHeight + 1;
    // The groups this page goes on with, but for those whose header is still to come.
    const qsizetype repeated = open_.size() - waiting_.size();
    for (qsizetype g = 0; g < repeated; ++g)
        drawHeader(open_.at(g), true);
}

void ReportPageLayout::endPage()
{
    if (!pageOpen_)
        return;
    const double y = bottom_ - footerHeight + 6;
    canvas_.drawLine(left_, y, right_, y, 0.5);
    canvas_.drawText(left_, y + 9, fitted(title_, (right_ - left_) * 0.7, Font::Regular, 7),
                     Font::Regular, 7);
    const QString page = u"Página %1"_s.arg(pages_);
    canvas_.drawText(right_ - canvas_.textWidth(page, Font::Regular, 7), y + 9, page, Font::Regular, 7);
    canvas_.endPage();
    pageOpen_ = false;
    if (pageFinished)
        pageFinished(pages_);
}

void ReportPageLayout::placeBand(double height)
{
    // The headers still waiting go on the page of the band that follows them: all together to
    // the next page when they and the band do not fit on this one.
    double needed = height;
    for (const Header &header : std::as_const(waiting_))
        needed += headerHeight(header);
    // A band taller than a page goes on the page it starts, which has nothing else.
    if (!pageOpen_ || (pageHasBands_ && y_ + needed > bottom_ - footerHeight)) {
        endPage();
        startPage();
    }
    pageHasBands_ = true;
    for (const Header &header : std::as_const(waiting_))
        drawHeader(header, false);
    waiting_.clear();
}

double ReportPageLayout::headerHeight(const Header &header) const
{
    return bandHeight + double(header.lines.size() - 1) * bandLineStep;
}

void ReportPageLayout::drawHeader(const Header &header, bool continuation)
{
    const double x = left_ + header.level * groupIndent;
    const double size = detailSize + 0.5;
    double baseline = y_ + bandHeight - 4;
    for (qsizetype i = 0; i < header.lines.size(); ++i) {
        QString line;
        if (continuation && i == 0) {
            // The mark stays whole; the header gives way.
            const double mark = canvas_.textWidth(continued, Font::Bold, size);
            line = fitted(header.lines.at(i), right_ - x - mark, Font::Bold, size) + continued;
        } else {
            line = fitted(header.lines.at(i), right_ - x, Font::Bold, size);
        }
        canvas_.drawText(x, baseline, line, Font::Bold, size);
        baseline += bandLineStep;
    }
    y_ += headerHeight(header);
}

void ReportPageLayout::drawCell(int column, double baseline, const QString &text, Font font,
                                double size, bool number)
{
    const double width = columnWidth_.at(column) - 2 * cellPadding;
    QString shown = text;
    double shownSize = size;
    double w = 0;
    if (number) {
        // A number read in part is a wrong number: smaller, else "#" all over the cell.
        w = canvas_.textWidth(text, font, size);
        if (w > width) {
            const double scaled = std::floor(size * width / w * 100) / 100;
            if (scaled >= size * smallestNumberScale) {
                shownSize = scaled;
                w = canvas_.textWidth(text, font, scaled);
            } else {
                const double hash = canvas_.textWidth(u"#", font, size);
                const int count = hash > 0 && width > 0 ? int(width / hash) : 0;
                shown = QString(count, u'#');
                w = count * hash;
            }
        }
    } else {
        shown = fitted(text, width, font, size);
    }
    double x = columnX_.at(column) + cellPadding;
    const ReportAlign align = info_.definition->columns.at(column).align;
    if (align != ReportAlign::Left) {
        if (!number)
            w = canvas_.textWidth(shown, font, size);
        x += align == ReportAlign::Right ? width - w : (width - w) / 2;
    }
    canvas_.drawText(x, baseline, shown, font, shownSize);
}

void ReportPageLayout::groupHeader(int level, const QString &text)
{
    // Drawn with the band that follows: a header never ends a page alone.
    open_.resize(qMin<qsizetype>(open_.size(), level));
    Header header{level, cappedLines(text)};
    open_.append(header);
    waiting_.append(std::move(header));
}

void ReportPageLayout::detail(const QVariantList &values)
{
    const ReportDefinition &def = *info_.definition;
    const int n = int(qMin(values.size(), def.columns.size()));
    bool lineBreaks = false;
    for (int c = 0; c < n; ++c) {
        cells_[c] = formatReportValue(values.at(c), def.columns.at(c).format);
        lineBreaks = lineBreaks || hasReportControlCharacters(cells_[c]);
    }
    const auto fontOf = [&](int c) { return def.columns.at(c).bold() ? Font::Bold : Font::Regular; };
    if (!lineBreaks) {
        placeBand(detailHeight);
        const double baseline = y_ + detailHeight - 3;
        for (int c = 0; c < n; ++c)
            drawCell(c, baseline, cells_.at(c), fontOf(c), detailSize, numberColumn_.at(c));
        y_ += detailHeight;
        return;
    }
    // A value with line breaks makes the row as many lines high.
    QList<QStringList> lines(n);
    qsizetype height = 1;
    for (int c = 0; c < n; ++c) {
        lines[c] = cappedLines(cells_.at(c));
        height = qMax(height, lines.at(c).size());
    }
    placeBand(detailHeight * double(height));
    for (int c = 0; c < n; ++c) {
        double baseline = y_ + detailHeight - 3;
        for (const QString &line : std::as_const(lines.at(c))) {
            drawCell(c, baseline, line, fontOf(c), detailSize, numberColumn_.at(c));
            baseline += detailHeight;
        }
    }
    y_ += detailHeight * double(height);
}

void ReportPageLayout::drawSums(double baseline, const ReportSums &sums, Font font)
{
    const ReportDefinition &def = *info_.definition;
    for (int c = 0; c < sums.size(); ++c) {
        if (sums.at(c))
            drawCell(c, baseline, formatReportValue(*sums.at(c), def.columns.at(c).format), font,
                     detailSize, true);
    }
}

void ReportPageLayout::groupFooter(int level, const QString &text, const ReportSums &sums)
{
    const QStringList lines = cappedLines(text);
    const double x = left_ + level * groupIndent;
    // The text runs up to the first column that carries a sum; when that leaves it no room (the
    // first column is summed), the sums go on a line of their own below the text.
    double textRight = right_;
    for (int c = 0; c < sums.size(); ++c) {
        if (sums.at(c)) {
            textRight = columnX_.at(c);
            break;
        }
    }
    const bool sumsBelow = textRight - x - 4 < minimumLabelWidth;
    const double height =
        bandHeight + double(lines.size() - 1 + (sumsBelow ? 1 : 0)) * bandLineStep;
    placeBand(height);
    canvas_.drawLine(x, y_ + 1, right_, y_ + 1, 0.4);
    const double baseline = y_ + bandHeight - 4;
    const double textWidth = sumsBelow ? right_ - x : textRight - x - 4;
    for (qsizetype i = 0; i < lines.size(); ++i)
        canvas_.drawText(x, baseline + double(i) * bandLineStep,
                         fitted(lines.at(i), textWidth, Font::Bold, detailSize), Font::Bold,
                         detailSize);
    drawSums(sumsBelow ? baseline + double(lines.size()) * bandLineStep : baseline, sums,
             Font::Bold);
    y_ += height + 2;
    open_.resize(qMin<qsizetype>(open_.size(), level)); // the group has ended
}

void ReportPageLayout::summary(const ReportSums &totals)
{
    open_ = waiting_; // every group has ended
    // With the first column summed, its total would stand on the label: the totals go below it.
    const bool sumsBelow = !totals.isEmpty() && totals.first().has_value();
    const double height = bandHeight + 4 + (sumsBelow ? bandLineStep : 0);
    placeBand(height);
    canvas_.drawLine(left_, y_ + 1, right_, y_ + 1, 0.8);
    canvas_.drawLine(left_, y_ + 3, right_, y_ + 3, 0.8);
    const double baseline = y_ + bandHeight;
    canvas_.drawText(left_, baseline, u"Total geral"_s, Font::Bold, detailSize + 0.5);
    drawSums(sumsBelow ? baseline + bandLineStep : baseline, totals, Font::Bold);
    y_ += height;
}

void ReportPageLayout::chart(const ReportChart &chart, const ReportChartData &data)
{
    constexpr double gap = 6;
    const double width = std::min(chart.width * pointsPerMm, right_ - left_);
    double height = chart.height * pointsPerMm;
    if (chart.position == ReportChart::Position::Page) {
        endPage();
        startPage(false);
        pageHasBands_ = true;
        height = std::min(height, bottom_ - footerHeight - y_ - gap);
    } else {
        // A chart taller than the room of a page is drawn as tall as the room.
        height = std::min(height, bottom_ - footerHeight - top_ - 120);
        placeBand(height + 2 * gap);
    }
    const double x = left_ + (right_ - left_ - width) / 2;
    drawReportChart(canvas_, chart, data, QRectF(x, y_ + gap, width, height));
    y_ += height + 2 * gap;
}

bool ReportPageLayout::finish(QString *error)
{
    if (!waiting_.isEmpty() || !pageOpen_)
        placeBand(0); // a report without rows still has its page
    endPage();
    return canvas_.close(error);
}
