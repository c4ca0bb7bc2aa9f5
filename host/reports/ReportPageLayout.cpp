#include "ReportPageLayout.h"

#include "ReportValueFormat.h"

#include <algorithm>

using namespace Qt::StringLiterals;
using Font = ReportCanvas::Font;

namespace {
constexpr double pointsPerMm = 72.0 / 25.4;
constexpr double detailSize = 8;
constexpr double detailHeight = 10.5;
constexpr double bandHeight = 14;
constexpr double headerTitleSize = 12;
constexpr double headerTextSize = 7.5;
constexpr double footerHeight = 16;
constexpr double groupIndent = 8;
const QString ellipsis = QString(QChar(0x2026));
} // namespace

ReportPageLayout::ReportPageLayout(ReportCanvas &canvas) : canvas_(canvas) {}

QSizeF ReportPageLayout::pageSize(const ReportPage &page)
{
    const QSizeF portrait =
        page.size == ReportPage::Size::Letter ? QSizeF(612, 792) : QSizeF(595.28, 841.89);
    return page.landscape ? portrait.transposed() : portrait;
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

    // Columns as the definition sizes them, narrowed together when they do not fit.
    double total = 0;
    for (const ReportColumn &column : def.columns)
        total += column.width * pointsPerMm;
    const double scale = total > right_ - left_ ? (right_ - left_) / total : 1.0;
    double x = left_;
    for (const ReportColumn &column : def.columns) {
        columnX_.append(x);
        columnWidth_.append(column.width * pointsPerMm * scale);
        x += columnWidth_.last();
    }
    runAt_ = info.startedAt.toString(u"dd/MM/yyyy HH:mm:ss"_s);
    summaryLines_ = wrapped(info.filterSummary, right_ - left_, headerTextSize);
    return true;
}

QStringList ReportPageLayout::wrapped(const QString &text, double width, double size) const
{
    QStringList lines;
    QString line;
    for (const QString &word : text.split(u' ', Qt::SkipEmptyParts)) {
        const QString candidate = line.isEmpty() ? word : QString(line + u' ' + word);
        if (!line.isEmpty() && canvas_.textWidth(candidate, Font::Regular, size) > width) {
            lines.append(line);
            line = word;
        } else {
            line = candidate;
        }
    }
    if (!line.isEmpty())
        lines.append(line);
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

void ReportPageLayout::startPage()
{
    canvas_.beginPage();
    pageOpen_ = true;
    ++pages_;
    const ReportDefinition &def = *info_.definition;
    double y = top_ + headerTitleSize;
    canvas_.drawText(left_, y, fitted(def.title, (right_ - left_) * 0.6, Font::Bold, headerTitleSize),
                     Font::Bold, headerTitleSize);
    // "Página X de " and the total, which the canvas fills in at the end.
    const QString page = u"Página %1 de "_s.arg(pages_);
    const double slot = canvas_.textWidth(u"Página 000000 de 000000"_s, Font::Regular, headerTextSize);
    canvas_.drawText(right_ - slot, y, page, Font::Regular, headerTextSize);
    canvas_.drawPageCount(right_ - slot + canvas_.textWidth(page, Font::Regular, headerTextSize), y,
                          Font::Regular, headerTextSize);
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
    // Column header
    canvas_.fillRect(left_, y, right_ - left_, bandHeight - 2, 0.88);
    const double baseline = y + bandHeight - 5.5;
    for (int c = 0; c < def.columns.size(); ++c)
        drawCell(c, baseline, def.columns.at(c).caption, Font::Bold, detailSize);
    y_ = y + bandHeight + 1;
}

void ReportPageLayout::endPage()
{
    if (!pageOpen_)
        return;
    const double y = bottom_ - footerHeight + 6;
    canvas_.drawLine(left_, y, right_, y, 0.5);
    canvas_.drawText(left_, y + 9, fitted(info_.definition->title, (right_ - left_) * 0.7,
                                          Font::Regular, 7),
                     Font::Regular, 7);
    const QString page = u"Página %1"_s.arg(pages_);
    canvas_.drawText(right_ - canvas_.textWidth(page, Font::Regular, 7), y + 9, page, Font::Regular, 7);
    canvas_.endPage();
    pageOpen_ = false;
    if (pageFinished)
        pageFinished(pages_);
}

void ReportPageLayout::ensureRoom(double height)
{
    if (pageOpen_ && y_ + height <= bottom_ - footerHeight)
        return;
    endPage();
    startPage();
}

void ReportPageLayout::drawCell(int column, double baseline, const QString &text, Font font,
                                double size)
{
    const double pad = 2;
    const double width = columnWidth_.at(column) - 2 * pad;
    const QString shown = fitted(text, width, font, size);
    double x = columnX_.at(column) + pad;
    const ReportAlign align = info_.definition->columns.at(column).align;
    if (align != ReportAlign::Left) {
        const double w = canvas_.textWidth(shown, font, size);
        x += align == ReportAlign::Right ? width - w : (width - w) / 2;
    }
    canvas_.drawText(x, baseline, shown, font, size);
}

void ReportPageLayout::groupHeader(int level, const QString &text)
{
    // A header never ends a page alone: room for itself and one row.
    ensureRoom(bandHeight + detailHeight);
    const double x = left_ + level * groupIndent;
    canvas_.drawText(x, y_ + bandHeight - 4,
                     fitted(text, right_ - x, Font::Bold, detailSize + 0.5), Font::Bold,
                     detailSize + 0.5);
    y_ += bandHeight;
}

void ReportPageLayout::detail(const QVariantList &values)
{
    ensureRoom(detailHeight);
    const double baseline = y_ + detailHeight - 3;
    const ReportDefinition &def = *info_.definition;
    for (int c = 0; c < values.size(); ++c) {
        const ReportColumn &column = def.columns.at(c);
        drawCell(c, baseline, formatReportValue(values.at(c), column.format),
                 column.bold() ? Font::Bold : Font::Regular, detailSize);
    }
    y_ += detailHeight;
}

void ReportPageLayout::drawSums(double baseline, const ReportSums &sums, Font font)
{
    const ReportDefinition &def = *info_.definition;
    for (int c = 0; c < sums.size(); ++c) {
        if (sums.at(c))
            drawCell(c, baseline, formatReportValue(*sums.at(c), def.columns.at(c).format), font,
                     detailSize);
    }
}

void ReportPageLayout::groupFooter(int level, const QString &text, const ReportSums &sums)
{
    ensureRoom(bandHeight);
    const double x = left_ + level * groupIndent;
    canvas_.drawLine(x, y_ + 1, right_, y_ + 1, 0.4);
    const double baseline = y_ + bandHeight - 4;
    // The text runs up to the first column that carries a sum.
    double textRight = right_;
    for (int c = 0; c < sums.size(); ++c) {
        if (sums.at(c)) {
            textRight = columnX_.at(c);
            break;
        }
    }
    canvas_.drawText(x, baseline, fitted(text, qMax(20.0, textRight - x - 4), Font::Bold, detailSize),
                     Font::Bold, detailSize);
    drawSums(baseline, sums, Font::Bold);
    y_ += bandHeight + 2;
}

void ReportPageLayout::summary(const ReportSums &totals)
{
    ensureRoom(bandHeight + 4);
    canvas_.drawLine(left_, y_ + 1, right_, y_ + 1, 0.8);
    canvas_.drawLine(left_, y_ + 3, right_, y_ + 3, 0.8);
    const double baseline = y_ + bandHeight;
    canvas_.drawText(left_, baseline, u"Total geral"_s, Font::Bold, detailSize + 0.5);
    drawSums(baseline, totals, Font::Bold);
    y_ += bandHeight + 4;
}

bool ReportPageLayout::finish(QString *error)
{
    if (!pageOpen_)
        startPage(); // a report without rows still has its page
    endPage();
    return canvas_.close(error);
}
