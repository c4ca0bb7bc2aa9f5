/*
 * Runs one report from its bound queries to a committed output. It connects, or takes over a
 * connection opened ahead, and reads the secondary queries to their end for their charts. Then it
 * streams the first query's rows through group detection, value checks, sums and charts into the
 * sink. The sink writes to a pending file that replaces nothing until finish and commit have
 * succeeded, so a failure or a cancel on the way leaves the target as it was. The order of calls
 * matters: fields are resolved before the file is created, and group footers are sent before the
 * next headers.
 */
#include "ReportRunner.h"

#include "PendingOutputFile.h"
#include "ReportChartAggregator.h"
#include "ReportConnection.h"
#include "ReportReadSource.h"
#include "ReportSourceOpening.h"
#include "ReportProgress.h"
#include "ReportRowCursor.h"
#include "ReportSumSet.h"
#include "ReportValueCheck.h"
#include "ReportValueFormat.h"

#include <memory>
#include <optional>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// Rows between two progress calls, and so also between two cancel checks: a run of 2500 rows
// reports at 1000 and 2000, then once more on completion.
constexpr int progressEvery = 1000;

// "{FIELD}" placeholders of a group text, from the row's fields (formatted as their column when
// there is one, else by the kind of value).
QString expand(const QString &text, const ReportRowCursor &row, const ReportDefinition &def)
{
    // One pass from left to right. Field values are appended to the output and not scanned again,
    // so a brace inside a value is kept as text. With NOME = "Ana" and no field X, "{NOME} / {X}"
    // becomes "Ana / {X}".
    QString out;
    qsizetype i = 0;
    while (i < text.size()) {
        const qsizetype open = text.indexOf(u'{', i);
        const qsizetype close = open < 0 ? -1 : text.indexOf(u'}', open + 1);
        // Without a complete pair of braces ahead, the rest of the text is copied literally, a
        // lone "{" included.
        if (open < 0 || close < 0) {
            out += QStringView(text).mid(i);
            break;
        }
        out += QStringView(text).mid(i, open - i);
        const QString name = text.mid(open + 1, close - open - 1);
        const int field = row.fieldIndex(name);
        if (field < 0) {
            // An unknown name stays visible with its braces. For "{UF}" at 0, close is 3: the name
            // takes 2 characters, this copy takes 4.
            out += QStringView(text).mid(open, close - open + 1);
        } else {
            const int column = def.columnOf(name);
            out += column >= 0 ? formatReportValue(row.value(field), def.columns.at(column).format)
                               : formatReportFieldValue(row.value(field));
        }
        i = close + 1;
    }
    return out;
}

// Why a row cannot be shown: the column, the row and what is wrong with the value.
QString valueRefused(const ReportDefinition &def, int column, qint64 row, const QVariant &value,
                     const QString &problem)
{
    QString shown = value.toString();
    // Keeps the message readable: a longer value shows its first 40 characters and an ellipsis.
    if (shown.size() > 40)
        shown = shown.left(40) + QChar(0x2026);
    const ReportColumn &c = def.columns.at(column);
    // One arg call with all the texts fills the places in a single pass, so a "%1" inside a
    // caption or a value is not replaced.
    return u"Relatório \"%1\", coluna \"%2\" (campo %3), linha %4: o valor \"%5\" %6."_s.arg(
        def.title, c.caption, c.field, QString::number(row), shown, problem);
}

// Names no row, because the limit is passed by the accumulated sum and not by one value.
QString sumRefused(const ReportDefinition &def, int column)
{
    const ReportColumn &c = def.columns.at(column);
    return u"Relatório \"%1\", coluna \"%2\" (campo %3): a soma passa do maior número que se "
           u"pode escrever."_s.arg(def.title, c.caption, c.field);
}

// The freshness of the data read goes on the stamp's line, the summary's last.
QString withFreshness(const QString &summary, const QString &freshness)
{
    if (freshness.isEmpty())
        return summary;
    // The separator is written only between two non-empty parts.
    if (summary.isEmpty())
        return freshness;
    return summary + u" · "_s + freshness;
}

} // namespace

// The definition pointer must not be null; progress may be, and then the run cannot be cancelled.
// The result ends in one of three ways: ok, cancelled, or with an error text.
ReportRunResult runReport(const ReportRunRequest &request, ReportSink &sink,
                          ReportProgress *progress)
{
    ReportRunResult result;
    const ReportDefinition &def = *request.definition;
    std::unique_ptr<ReportReadSource> source;
    // Captures source by reference, so it serves both before the connection exists and after. The
    // returned copy keeps the rows counted so far.
    const auto failed = [&](const QString &message) {
        // Rolled back before the statements are freed: PostgreSQL refuses to free them inside
        // the failed transaction.
        if (source)
            source->end();
        result.error = message;
        return result;
    };
    if (!request.parameters.ok())
        return failed(request.parameters.error);
    if (request.parameters.queries.isEmpty())
        return failed(u"O relatório \"%1\" não tem consulta."_s.arg(def.title));

    QString error;
    // The connection opened ahead for this run, if any (once: a run again opens its own).
    std::optional<ReportSourceOpening::Opened> opened;
    if (request.opening)
        opened = request.opening->take();
    // An opening made ahead may have failed: it then holds no source, and its own error becomes
    // the run's.
    if (opened) {
        source = std::move(opened->source);
        if (!source)
            return failed(opened->error);
    } else {
        source = std::make_unique<ReportReadSource>();
        if (!source->open(request.database, request.replica, &error))
            return failed(error);
    }
    if (!source->connection()->begin(&error))
        return failed(error);
    ReportConnection &connection = *source->connection();

    // The other queries run first and are read to their end (the PostgreSQL driver cannot keep a
    // result open beside another); the detail query's rows then stream.
    // Each chart gathers its values as the rows of its query pass.
    std::vector<std::unique_ptr<ReportChartAggregator>> charts;
    // Runs parallel to charts: entry i is the index of the query that feeds charts[i].
    QList<int> chartQuery;
    for (const ReportChart &chart : def.charts) {
        charts.push_back(std::make_unique<ReportChartAggregator>(chart));
        // A negative index from queryOf becomes 0, which makes the chart read the detail query.
        chartQuery.append(qMax(0, def.queryOf(chart.query)));
    }
    const auto chartsOf = [&](int q) {
        std::vector<ReportChartAggregator *> out;
        for (std::size_t i = 0; i < charts.size(); ++i) {
            if (chartQuery.at(qsizetype(i)) == q)
                out.push_back(charts[i].get());
        }
        return out;
    };
    // Starts at 1 because query 0 is the detail query. The cursor lives for one turn of the loop,
    // so each result is released before the next query runs.
    for (int q = 1; q < request.parameters.queries.size(); ++q) {
        const std::unique_ptr<ReportRowCursor> other = openReportCursor(connection);
        if (!other->exec(request.parameters.queries.at(q), &error))
            return failed(error);
        const std::vector<ReportChartAggregator *> readers = chartsOf(q);
        for (ReportChartAggregator *chart : readers) {
            if (!chart->bind(*other, def.title, &error))
                return failed(error);
        }
        while (other->next()) {
            for (ReportChartAggregator *chart : readers) {
                if (!chart->add(*other, &error))
                    return failed(error);
            }
        }
        // next() returns false both at the end and on a read error; without this check a broken
        // read would pass for a complete chart.
        if (!other->readError().isEmpty())
            return failed(u"Erro ao ler o resultado do relatório: %1"_s.arg(other->readError()));
    }

    const std::unique_ptr<ReportRowCursor> cursor = openReportCursor(connection);
    ReportRowCursor &query = *cursor;
    // Must come after the other queries and just before this exec, since the detail query is the
    // last statement the run executes.
    connection.endWithNextStatement();
    if (!query.exec(request.parameters.queries.first(), &error))
        return failed(error);
    // Names are resolved to indexes once, ahead of the row loop, so a missing field fails the run
    // before any output is created.
    QList<int> columnFields;
    for (const ReportColumn &column : def.columns) {
        const int field = query.fieldIndex(column.field);
        if (field < 0)
            return failed(u"Relatório \"%1\": a consulta não devolve o campo '%2' da coluna \"%3\"."_s
                              .arg(def.title, column.field, column.caption));
        columnFields.append(field);
    }
    QList<int> groupFields;
    for (const ReportGroup &group : def.groups) {
        const int field = query.fieldIndex(group.field);
        if (field < 0)
            return failed(u"Relatório \"%1\": a consulta não devolve o campo '%2' do grupo."_s.arg(
                def.title, group.field));
        groupFields.append(field);
    }
    const std::vector<ReportChartAggregator *> detailCharts = chartsOf(0);
    for (ReportChartAggregator *chart : detailCharts) {
        if (!chart->bind(query, def.title, &error))
            return failed(error);
        // The indexes are in the order of the values list that add receives for each detail row.
        chart->shareColumns(columnFields);
    }
    // The charts drawn after each group's footer.
    QList<std::vector<ReportChartAggregator *>> groupCharts(def.groups.size());
    for (ReportChartAggregator *chart : detailCharts) {
        if (chart->chart().position != ReportChart::Position::GroupFooter)
            continue;
        for (int g = 0; g < def.groups.size(); ++g) {
            if (def.groups.at(g).field.compare(chart->chart().group, Qt::CaseInsensitive) == 0) {
                groupCharts[g].push_back(chart);
                break;
            }
        }
    }

    // Written where nobody sees it; put in place only once complete.
    PendingOutputFile file;
    // With an empty target no file is created here and the commit at the end is skipped.
    if (!request.target.isEmpty() && !file.create(request.target, request.outputRule, &error))
        return failed(error);
    ReportRunInfo info{&def, withFreshness(request.filterSummary, source->freshness()),
                       QDateTime::currentDateTime()};
    if (!sink.begin(info, file.writePath(), &error))
        return failed(file.isOpen() ? file.describeFailure(error) : error);

    const int columnCount = int(def.columns.size());
    const int groupCount = int(def.groups.size());
    // One set per level, outermost first. Each row is added to every level directly, so an outer
    // subtotal does not depend on the inner ones.
    QList<ReportSumSet> groupSums;
    for (const ReportGroup &group : def.groups)
        groupSums.append(ReportSumSet(def, group.subtotals));
    ReportSumSet totals(def, def.totals);
    // The columns whose values are checked: all but text.
    QList<int> checkedColumns;
    for (int c = 0; c < columnCount; ++c) {
        if (def.columns.at(c).format.kind != ReportFormat::Kind::Text)
            checkedColumns.append(c);
    }
    QVariantList keys(groupCount);
    QList<QString> footers(groupCount);
    bool first = true;
    QVariantList values(columnCount);

    // Closes from the innermost level out to "from", inclusive. With three levels, closeGroups(1)
    // closes 2, then 1, and leaves 0 accumulating. Sums and charts are reset only after they are
    // sent.
    const auto closeGroups = [&](int from) {
        for (int g = groupCount - 1; g >= from; --g) {
            sink.groupFooter(g, footers.at(g), groupSums.at(g).asSums(columnCount));
            groupSums[g].reset();
            for (ReportChartAggregator *chart : groupCharts.at(g)) {
                sink.chart(chart->chart(), chart->result());
                chart->reset();
            }
        }
    };

    while (query.next()) {
        if (!groupFields.isEmpty()) {
            // Holds the outermost level whose key changed; groupCount means none. From SP/Santos
            // to SP/Campinas it is 1; from there to RJ/Campinas it is 0, and the inner group
            // reopens although its own key is equal. Rows must arrive sorted by group, as a key
            // that returns later starts a new group.
            int changed = first ? 0 : groupCount;
            for (int g = 0; g < groupCount && changed == groupCount; ++g) {
                if (query.value(groupFields.at(g)) != keys.at(g))
                    changed = g;
            }
            if (changed < groupCount) {
                if (!first)
                    closeGroups(changed);
                for (int g = changed; g < groupCount; ++g) {
                    keys[g] = query.value(groupFields.at(g));
                    // The footer is expanded while the group's first row is current; when it is
                    // drawn, the cursor already stands on the next group's row or past the end.
                    footers[g] = expand(def.groups.at(g).footer, query, def);
                    sink.groupStarted(g, keys.at(g));
                    sink.groupHeader(g, expand(def.groups.at(g).header, query, def));
                }
            }
        }
        first = false;
        for (int c = 0; c < columnCount; ++c)
            values[c] = query.value(columnFields.at(c));
        // Checked before the sums and the detail band, so a refused value reaches neither. The row
        // number adds 1 because this row is not counted yet.
        for (const int c : checkedColumns) {
            const QString problem = reportValueProblem(values.at(c), def.columns.at(c).format);
            if (!problem.isEmpty())
                return failed(valueRefused(def, c, result.rows + 1, values.at(c), problem));
        }
        int refused = -1;
        for (ReportSumSet &sums : groupSums) {
            if (!sums.add(values, &refused))
                return failed(sumRefused(def, refused));
        }
        if (!totals.add(values, &refused))
            return failed(sumRefused(def, refused));
        for (ReportChartAggregator *chart : detailCharts) {
            if (!chart->add(query, &error, &values))
                return failed(error);
        }
        sink.detail(values);
        ++result.rows;
        if (result.rows % progressEvery == 0 && progress) {
            progress->progress(result.rows, sink.pages());
            if (progress->cancelRequested()) {
                // Returns without finish or commit, so the target is not written.
                result.cancelled = true;
                result.pages = sink.pages();
                return result;
            }
        }
    }
    if (!query.readError().isEmpty())
        return failed(u"Erro ao ler o resultado do relatório: %1"_s.arg(query.readError()));
    // With no rows no group was opened, so there is none to close; the summary is still sent.
    if (!first)
        closeGroups(0);
    sink.summary(totals.asSums(columnCount));
    for (const ReportChart::Position position :
         {ReportChart::Position::Summary, ReportChart::Position::Page}) {
        // Charts of any query are drawn here: first those of the summary, then those with a page
        // of their own, each set in definition order.
        for (const auto &chart : charts) {
            if (chart->chart().position == position)
                sink.chart(chart->chart(), chart->result());
        }
    }
    if (!sink.finish(&error))
        return failed(file.isOpen() ? file.describeFailure(error) : error);
    // Catches a cancel requested since the last check in the loop or during finish, the last
    // chance before the file is put in place.
    if (progress && progress->cancelRequested()) {
        result.cancelled = true;
        return result;
    }
    if (!request.target.isEmpty() && !file.commit(&error))
        return failed(error);
    result.pages = sink.pages();
    result.ok = true;
    // Gives the final counts, which a run of fewer than 1000 rows reports only here.
    if (progress)
        progress->progress(result.rows, result.pages);
    return result;
}
