/*
 * Writes the report as a single HTML table, row by row, without holding the page in memory. begin
 * writes the head, the style rules and the column captions and leaves the table body open; the
 * calls after it each add rows there, and finish closes the tags and the file. Columns are matched
 * by position throughout, through definition_ and the detail classes worked out in begin. Footers
 * and the grand total share sumsRow.
 */
#include "HtmlReportSink.h"

#include "ReportChartDrawing.h"
#include "ReportValueFormat.h"
#include "SvgChartCanvas.h"

using namespace Qt::StringLiterals;

namespace {
// The class attribute of a cell: its alignment ("r", "c") and, for the detail cells of a bold
// column, "b".
QString cellClass(ReportAlign align, bool bold = false)
{
    // The result starts with a space so that it can follow "<td" or "<th" directly: right and bold
    // gives class="r b", while left and not bold gives nothing, as left is the default.
    QString classes;
    switch (align) {
    case ReportAlign::Right: classes = u"r"_s; break;
    case ReportAlign::Center: classes = u"c"_s; break;
    case ReportAlign::Left: break;
    }
    if (bold)
        classes += classes.isEmpty() ? u"b"_s : u" b"_s;
    return classes.isEmpty() ? QString() : u" class=\""_s + classes + u'"';
}
} // namespace

bool HtmlReportSink::begin(const ReportRunInfo &info, const QString &path, QString *error)
{
    // Kept as a pointer and read by the later calls, so the definition must live until the report
    // is finished.
    definition_ = info.definition;
    if (!file_.open(path, error))
        return false;
    const QString title = definition_->title.toHtmlEscaped();
    put(u"<!DOCTYPE html>\n<html lang=\"pt-BR\">\n<head>\n<meta charset=\"utf-8\">\n<title>"_s +
        title +
        u"</title>\n<style>\nbody{font-family:sans-serif;font-size:10pt}"
        u"table{border-collapse:collapse}th,td{padding:1px 6px}th{background:#e0e0e0;text-align:left}"
        u".r{text-align:right}.c{text-align:center}.b{font-weight:bold}"
        u".gh td{font-weight:bold;padding-top:6px}"
        u".gf td,.total td{font-weight:bold;border-top:1px solid #888}"
        u".total td{border-top:3px double #000}\n</style>\n</head>\n<body>\n<h1>"_s +
        title + u"</h1>\n<p class=\"filtros\">"_s + info.filterSummary.toHtmlEscaped() +
        u"</p>\n<p class=\"emissao\">Emitido em "_s +
        info.startedAt.toString(u"dd/MM/yyyy HH:mm:ss"_s) + u"</p>\n<table>\n<thead><tr>"_s);
    // Worked out once here, as detail needs them for every row; cleared first so that a second
    // begin does not append to the old list. The header cells leave out the bold class.
    detailClasses_.clear();
    for (const ReportColumn &column : definition_->columns) {
        detailClasses_.append(cellClass(column.align, column.bold()));
        put(u"<th"_s + cellClass(column.align) + u'>' + column.caption.toHtmlEscaped() +
            u"</th>"_s);
    }
    put(u"</tr></thead>\n<tbody>\n"_s);
    return true;
}

void HtmlReportSink::groupHeader(int level, const QString &text)
{
    // The numbers are filled in before the text is joined on; the other way round, a "%1" inside
    // the text would be taken for a placeholder.
    put(u"<tr class=\"gh n%1\"><td colspan=\"%2\">"_s.arg(level).arg(definition_->columns.size()) +
        text.toHtmlEscaped() + u"</td></tr>\n"_s);
}

void HtmlReportSink::detail(const QVariantList &values)
{
    QString row = u"<tr>"_s;
    for (int c = 0; c < values.size(); ++c) {
        // The index serves the values, the columns and detailClasses_ alike, so a row may not be
        // longer than the column list.
        const ReportColumn &column = definition_->columns.at(c);
        // Formatted first and escaped after, so that characters which the format itself brings in
        // are escaped too.
        row += u"<td"_s + detailClasses_.at(c) + u'>' +
               formatReportValue(values.at(c), column.format).toHtmlEscaped() + u"</td>"_s;
    }
    put(row + u"</tr>\n"_s);
}

void HtmlReportSink::sumsRow(const QString &cssClass, const QString &text, const ReportSums &sums,
                             int level)
{
    // The text spans the columns before the first sum.
    int firstSum = int(sums.size());
    for (int c = 0; c < sums.size(); ++c) {
        if (sums.at(c)) {
            firstSum = c;
            break;
        }
    }
    QString row = u"<tr class=\"%1 n%2\">"_s.arg(cssClass).arg(level);
    // The first column summed: the text gets a row of its own above the sums.
    if (firstSum == 0)
        row += u"<td colspan=\"%1\">"_s.arg(sums.size()) + text.toHtmlEscaped() + u"</td></tr>\n"_s +
               u"<tr class=\"%1 n%2\">"_s.arg(cssClass).arg(level);
    // With five columns and the first sum in the fourth, the text spans three and the loop below
    // writes the other two.
    if (firstSum > 0)
        row += u"<td colspan=\"%1\">"_s.arg(firstSum) + text.toHtmlEscaped() + u"</td>"_s;
    // A column without a sum after the first one still gets an empty cell, or the later sums would
    // slide to the left.
    for (int c = firstSum; c < sums.size(); ++c) {
        const ReportColumn &column = definition_->columns.at(c);
        // No bold class is asked for: the style rules for the "gf" and "total" rows already make
        // their cells bold.
        row += u"<td"_s + cellClass(column.align) + u'>' +
               (sums.at(c) ? formatReportValue(*sums.at(c), column.format) : QString()) +
               u"</td>"_s;
    }
    put(row + u"</tr>\n"_s);
}

void HtmlReportSink::groupFooter(int level, const QString &text, const ReportSums &sums)
{
    sumsRow(u"gf"_s, text, sums, level);
}

void HtmlReportSink::summary(const ReportSums &totals)
{
    sumsRow(u"total"_s, u"Total geral"_s, totals, 0);
}

void HtmlReportSink::chart(const ReportChart &chart, const ReportChartData &data)
{
    // Drawn as in the PDF, as an inline image in a row of its own.
    constexpr double pointsPerMm = 72.0 / 25.4;
    const QSizeF size(chart.width * pointsPerMm, chart.height * pointsPerMm);
    SvgChartCanvas canvas;
    QString error;
    // A canvas that cannot be opened does not stop the report: the chart's title and the error
    // take its place in the table.
    if (!canvas.open(QString(), size, &error)) {
        put(u"<tr class=\"grafico\"><td colspan=\"%1\">"_s.arg(definition_->columns.size()) +
            QString(chart.title + u": "_s + error).toHtmlEscaped() + u"</td></tr>\n"_s);
        return;
    }
    canvas.beginPage();
    // Drawn half a point in from each edge, so a one-point line along the border is not cut by the
    // edge of the image.
    drawReportChart(canvas, chart, data, QRectF(QPointF(0.5, 0.5), size - QSizeF(1, 1)));
    canvas.endPage();
    // The drawing goes in unescaped because it is markup itself, and is joined on after arg so
    // that its content is not searched for placeholders.
    put(u"<tr class=\"grafico\"><td colspan=\"%1\">"_s.arg(definition_->columns.size()) +
        canvas.svg() + u"</td></tr>\n"_s);
}

bool HtmlReportSink::finish(QString *error)
{
    // Closes what begin left open, and has to be written before the file is closed.
    put(u"</tbody>\n</table>\n</body>\n</html>\n"_s);
    return file_.close(error);
}
