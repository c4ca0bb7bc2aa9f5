#include "XlsxReportSink.h"

#include "ReportChartPalette.h"
#include "ReportValueFormat.h"
#include "StandardErrorCapture.h"

#include <xlsxwriter.h>

#include <algorithm>
#include <cmath>
#include <vector>
#include <cstdio>

using namespace Qt::StringLiterals;

struct XlsxReportSink::Private
{
    const ReportDefinition *definition = nullptr;
    QString path;
    lxw_workbook *workbook = nullptr;
    lxw_worksheet *sheet = nullptr;
    int sheets = 0;
    lxw_row_t row = 0;
    int rowsPerSheet = MaxRowsPerSheet;
    lxw_error error = LXW_NO_ERROR;
    lxw_format *header = nullptr;
    lxw_format *bold = nullptr;
    QList<lxw_format *> columnFormats;     // detail cells (bold for a bold column)
    QList<lxw_format *> columnBoldFormats; // subtotal cells
    QList<QPair<QString, QString>> filterLines; // the "Filtros" sheet, written after the data
    bool sheetFiltered = false;                 // the current data sheet has its autofilter
    // The charts of the run with their values (categories, never rows): their sheet goes after
    // the data, as the rows of a sheet in constant-memory mode are written in one pass.
    QList<QPair<const ReportChart *, ReportChartData>> charts;

    void note(lxw_error e)
    {
        if (error == LXW_NO_ERROR && e != LXW_NO_ERROR)
            error = e;
    }
    struct SharedFormat
    {
        ReportFormat::Kind kind;
        int decimals;
        bool strong;
        lxw_format *format;
    };
    QList<SharedFormat> sharedFormats;

    // Columns of the same format share one: the writer looks a format's index up by hashing the
    // whole format for every cell of a format that is a copy of an earlier one.
    lxw_format *formatFor(const ReportFormat &f, bool strong)
    {
        // Plain text cells go without a format: each format a cell names costs a look-up.
        if (f.kind == ReportFormat::Kind::Text && !strong)
            return nullptr;
        const int decimals = f.kind == ReportFormat::Kind::Number ? f.decimals : 0;
        for (const SharedFormat &shared : sharedFormats) {
            if (shared.kind == f.kind && shared.decimals == decimals && shared.strong == strong)
                return shared.format;
        }
        lxw_format *format = workbook_add_format(workbook);
        sharedFormats.append({f.kind, decimals, strong, format});
        if (strong)
            format_set_bold(format);
        switch (f.kind) {
        case ReportFormat::Kind::Integer:
        case ReportFormat::Kind::Code: format_set_num_format(format, "0"); break;
        case ReportFormat::Kind::Number: {
            const QByteArray pattern =
                f.decimals > 0 ? "#,##0." + QByteArray(f.decimals, '0') : QByteArray("#,##0");
            format_set_num_format(format, pattern.constData());
            break;
        }
        case ReportFormat::Kind::Date: format_set_num_format(format, "dd/mm/yyyy"); break;
        case ReportFormat::Kind::DateTime: format_set_num_format(format, "dd/mm/yyyy hh:mm:ss"); break;
        case ReportFormat::Kind::Text: break;
        }
        return format;
    }
    void newSheet()
    {
        ++sheets;
        const QByteArray name =
            (sheets == 1 ? u"Relatório"_s : u"Relatório (%1)"_s.arg(sheets)).toUtf8();
        sheet = workbook_add_worksheet(workbook, name.constData());
        row = 0;
        for (int c = 0; c < definition->columns.size(); ++c) {
            const ReportColumn &column = definition->columns.at(c);
            note(worksheet_set_column(sheet, lxw_col_t(c), lxw_col_t(c), column.width / 2.0, nullptr));
            note(worksheet_write_string(sheet, 0, lxw_col_t(c), column.caption.toUtf8().constData(),
                                        header));
        }
        row = 1;
        // The captions stay in sight while scrolling.
        worksheet_freeze_panes(sheet, 1, 0);
        sheetFiltered = false;
    }
    // The autofilter over the captions and the rows written so far on the current sheet (in
    // constant-memory mode it can only be set once a sheet's rows are known).
    void filterSheet()
    {
        if (sheetFiltered || definition->columns.isEmpty())
            return;
        sheetFiltered = true;
        note(worksheet_autofilter(sheet, 0, 0, row - 1, lxw_col_t(definition->columns.size() - 1)));
    }
    // The next row, on a new sheet when this one is full.
    lxw_row_t nextRow()
    {
        if (int(row) >= rowsPerSheet) {
            filterSheet();
            newSheet();
        }
        return row++;
    }
    // Sheet "Gráficos": per chart its title, a caption row and its values by category, with the
    // workbook's own chart over those cells beside them.
    void writeCharts()
    {
        if (charts.isEmpty())
            return;
        static const QByteArray sheetName = u"Gráficos"_s.toUtf8();
        lxw_worksheet *out = workbook_add_worksheet(workbook, sheetName.constData());
        worksheet_set_column(out, 0, 0, 28, nullptr);
        lxw_row_t at = 0;
        for (const auto &[chart, data] : std::as_const(charts)) {
            const QByteArray title = chart->title.toUtf8();
            note(worksheet_write_string(out, at, 0, title.constData(), bold));
            note(worksheet_write_string(out, at + 1, 0, chart->category.toUtf8().constData(), header));
            const lxw_col_t seriesCount = lxw_col_t(data.series.size());
            for (lxw_col_t s = 0; s < seriesCount; ++s)
                note(worksheet_write_string(out, at + 1, s + 1,
                                            data.series.at(s).caption.toUtf8().constData(), header));
            const lxw_row_t first = at + 2;
            for (int c = 0; c < data.categories.size(); ++c) {
                note(worksheet_write_string(out, first + lxw_row_t(c), 0,
                                            data.categories.at(c).toUtf8().constData(), nullptr));
                for (lxw_col_t s = 0; s < seriesCount; ++s)
                    note(worksheet_write_number(out, first + lxw_row_t(c), s + 1,
                                                data.series.at(s).values.at(c), nullptr));
            }
            const lxw_row_t rows = lxw_row_t(data.categories.size());
            if (rows == 0) {
                note(worksheet_write_string(out, first, 0, "Sem dados", nullptr));
            } else {
                addChart(out, sheetName, *chart, data, first, first + rows - 1, seriesCount + 2,
                         at);
            }
            // The next block below both the values and the chart (20 pixels a row).
            const lxw_row_t chartRows = lxw_row_t(std::ceil(chart->height * 96 / 25.4 / 20)) + 1;
            at += std::max<lxw_row_t>(rows + 4, chartRows + 1);
        }
    }
    void addChart(lxw_worksheet *out, const QByteArray &sheetName, const ReportChart &chart,
                  const ReportChartData &data, lxw_row_t first, lxw_row_t last, lxw_col_t column,
                  lxw_row_t at)
    {
        uint8_t type = LXW_CHART_COLUMN;
        switch (chart.type) {
        case ReportChartType::Bar: type = LXW_CHART_COLUMN; break;
        case ReportChartType::HorizontalBar: type = LXW_CHART_BAR; break;
        case ReportChartType::Line: type = LXW_CHART_LINE; break;
        case ReportChartType::Pie: type = LXW_CHART_PIE; break;
        }
        lxw_chart *xchart = workbook_add_chart(workbook, type);
        chartTitles.append(chart.title.toUtf8());
        chart_title_set_name(xchart, chartTitles.last().constData());
        for (lxw_col_t s = 0; s < lxw_col_t(data.series.size()); ++s) {
            lxw_chart_series *series = chart_add_series(xchart, nullptr, nullptr);
            chart_series_set_categories(series, sheetName.constData(), first, 0, last, 0);
            chart_series_set_values(series, sheetName.constData(), first, s + 1, last, s + 1);
            chart_series_set_name_range(series, sheetName.constData(), first - 1, s + 1);
            const lxw_color_t color = ReportChartPalette::color(int(s)).rgb() & 0xFFFFFF;
            if (chart.type == ReportChartType::Line) {
                lxw_chart_line line{};
                line.color = color;
                line.width = 2.25f;
                chart_series_set_line(series, &line);
            } else if (chart.type == ReportChartType::Pie) {
                // A colour per slice, from the same palette as the other outputs.
                std::vector<lxw_chart_fill> fills(data.categories.size());
                std::vector<lxw_chart_point> points(data.categories.size());
                std::vector<lxw_chart_point *> list;
                for (std::size_t c = 0; c < fills.size(); ++c) {
                    const bool others = c + 1 == fills.size() && data.categories.last() == u"Outros"_s;
                    fills[c].color = (others ? ReportChartPalette::others()
                                             : ReportChartPalette::color(int(c))).rgb() & 0xFFFFFF;
                    points[c].fill = &fills[c];
                    list.push_back(&points[c]);
                }
                list.push_back(nullptr);
                note(chart_series_set_points(series, list.data()));
            } else {
                lxw_chart_fill fill{};
                fill.color = color;
                chart_series_set_fill(series, &fill);
            }
        }
        if (chart.type != ReportChartType::Pie)
            chart_axis_set_num_format(xchart->y_axis, "#,##0.##");
        lxw_chart_options options{};
        options.x_scale = chart.width * 96 / 25.4 / 480;
        options.y_scale = chart.height * 96 / 25.4 / 288;
        note(worksheet_insert_chart_opt(out, at, column, xchart, &options));
    }
    QList<QByteArray> chartTitles; // kept until the workbook is written

    // The title, filters and time of the run on a sheet of their own, after the data sheets.
    void writeFilters()
    {
        lxw_worksheet *filters = workbook_add_worksheet(workbook, "Filtros");
        worksheet_set_column(filters, 0, 0, 18, nullptr);
        worksheet_set_column(filters, 1, 1, 100, nullptr);
        for (int i = 0; i < filterLines.size(); ++i) {
            note(worksheet_write_string(filters, lxw_row_t(i), 0,
                                        filterLines.at(i).first.toUtf8().constData(), bold));
            note(worksheet_write_string(filters, lxw_row_t(i), 1,
                                        filterLines.at(i).second.toUtf8().constData(), nullptr));
        }
    }
    void text(lxw_row_t r, int c, const QString &value, lxw_format *format)
    {
        note(worksheet_write_string(sheet, r, lxw_col_t(c), value.toUtf8().constData(), format));
    }
    void value(lxw_row_t r, int c, const QVariant &v, const ReportFormat &f, lxw_format *format)
    {
        if (v.isNull())
            return;
        switch (f.kind) {
        case ReportFormat::Kind::Integer:
        case ReportFormat::Kind::Number:
            // A cell the reader can open: never NaN or Inf, nor a 0 for what is no number (the
            // runner refuses those rows; a value without a number is left out).
            if (const auto number = reportFiniteNumber(v))
                note(worksheet_write_number(sheet, r, lxw_col_t(c), *number, format));
            return;
        case ReportFormat::Kind::Code: {
            // Whole numbers stay numbers while a cell holds all their digits (a spreadsheet keeps
            // 15); longer ones, and codes held as text (leading zeros), go as text.
            if (v.typeId() != QMetaType::QString) {
                const auto number = reportFiniteNumber(v);
                if (number && *number == std::trunc(*number) && std::fabs(*number) < 1e15) {
                    note(worksheet_write_number(sheet, r, lxw_col_t(c), *number, format));
                    return;
                }
            }
            text(r, c, formatReportCode(v), format);
            return;
        }
        case ReportFormat::Kind::Date:
        case ReportFormat::Kind::DateTime: {
            if (const auto p = reportDateParts(v)) {
                const bool dateOnly = f.kind == ReportFormat::Kind::Date;
                lxw_datetime when{p->year,
                                  p->month,
                                  p->day,
                                  dateOnly ? 0 : p->hour,
                                  dateOnly ? 0 : p->minute,
                                  dateOnly ? 0.0 : double(p->second)};
                note(worksheet_write_datetime(sheet, r, lxw_col_t(c), &when, format));
                return;
            }
            break;
        }
        case ReportFormat::Kind::Text: break;
        }
        text(r, c, v.toString(), format);
    }
    void sums(const QString &label, const ReportSums &values)
    {
        lxw_row_t r = nextRow();
        text(r, 0, label, bold);
        // The first column summed: its sum would take the label's cell, so it goes a row below.
        if (!values.isEmpty() && values.first())
            r = nextRow();
        for (int c = 0; c < values.size(); ++c) {
            if (values.at(c) && values.at(c)->isFinite())
                note(worksheet_write_number(sheet, r, lxw_col_t(c), values.at(c)->toDouble(),
                                            columnBoldFormats.at(c)));
        }
    }
};

XlsxReportSink::XlsxReportSink() : d(std::make_unique<Private>()) {}

namespace {

// libxlsxwriter's own lines on standard error; its error codes say the same.
StandardErrorCapture libraryMessages()
{
    return StandardErrorCapture({QByteArrayLiteral("[ERROR]"), QByteArrayLiteral("[WARNING]")});
}

} // namespace

XlsxReportSink::~XlsxReportSink()
{
    // A run that stopped early: the workbook is dropped, never written. Closing it would write
    // the file again by name after the runner has discarded it.
    if (d->workbook) {
        lxw_worksheet *sheet = nullptr;
        LXW_FOREACH_WORKSHEET(sheet, d->workbook)
        {
            // The rows kept on disk in constant-memory mode; freeing the workbook leaves them open.
            if (sheet->optimize_tmpfile) {
                std::fclose(sheet->optimize_tmpfile);
                sheet->optimize_tmpfile = nullptr;
            }
        }
        lxw_workbook_free(d->workbook);
    }
}

void XlsxReportSink::setRowsPerSheet(int rows)
{
    d->rowsPerSheet = qBound(2, rows, MaxRowsPerSheet);
}

bool XlsxReportSink::begin(const ReportRunInfo &info, const QString &path, QString *error)
{
    d->definition = info.definition;
    d->path = path;
    lxw_workbook_options options{};
    options.constant_memory = LXW_TRUE;
    const QByteArray file = path.toUtf8();
    {
        StandardErrorCapture quiet = libraryMessages();
        d->workbook = workbook_new_opt(file.constData(), &options);
    }
    if (!d->workbook) {
        *error = u"Não foi possível criar a planilha '%1'."_s.arg(path);
        return false;
    }
    d->header = workbook_add_format(d->workbook);
    format_set_bold(d->header);
    format_set_bg_color(d->header, 0xE0E0E0);
    d->bold = workbook_add_format(d->workbook);
    format_set_bold(d->bold);
    d->sharedFormats.append({ReportFormat::Kind::Text, 0, true, d->bold});
    for (const ReportColumn &column : d->definition->columns) {
        d->columnFormats.append(d->formatFor(column.format, column.bold()));
        d->columnBoldFormats.append(d->formatFor(column.format, true));
    }
    d->newSheet();

    d->filterLines = {
        {u"Relatório"_s, d->definition->title},
        {u"Filtros"_s, info.filterSummary},
        {u"Emitido em"_s, info.startedAt.toString(u"dd/MM/yyyy HH:mm:ss"_s)},
    };
    return true;
}

void XlsxReportSink::groupHeader(int, const QString &text)
{
    d->text(d->nextRow(), 0, text, d->bold);
}

void XlsxReportSink::detail(const QVariantList &values)
{
    const lxw_row_t r = d->nextRow();
    for (int c = 0; c < values.size(); ++c)
        d->value(r, c, values.at(c), d->definition->columns.at(c).format, d->columnFormats.at(c));
}

void XlsxReportSink::groupFooter(int, const QString &text, const ReportSums &sums)
{
    d->sums(text, sums);
}

void XlsxReportSink::summary(const ReportSums &totals)
{
    // The total row stays out of the filtered range: sorting must not move it among the rows.
    d->filterSheet();
    d->sums(u"Total geral"_s, totals);
}

void XlsxReportSink::chart(const ReportChart &chart, const ReportChartData &data)
{
    d->charts.append({&chart, data});
}

bool XlsxReportSink::finish(QString *error)
{
    d->filterSheet();
    d->writeCharts();
    d->writeFilters();
    StandardErrorCapture quiet = libraryMessages();
    const lxw_error closed = workbook_close(d->workbook);
    quiet.stop();
    d->workbook = nullptr;
    d->note(closed);
    if (d->error != LXW_NO_ERROR) {
        *error = u"Não foi possível gravar a planilha '%1': %2"_s.arg(
            d->path, QString::fromUtf8(lxw_strerror(d->error)));
        return false;
    }
    return true;
}
