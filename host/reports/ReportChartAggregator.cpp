/*
 * Groups the rows of a query by category and accumulates each series of a chart. bind() must come
 * first, as it finds the field positions that add() and shareColumns() use. add() finds or creates
 * the row's category and feeds its accumulators, and result() turns these into the values to draw,
 * folding the categories beyond the limit into one. reset() drops the gathered data but keeps the
 * bound fields, so the next group can start at once.
 */
#include "ReportChartAggregator.h"

#include "ReportRowCursor.h"
#include "ReportValueFormat.h"

#include <algorithm>
#include <numeric>

using namespace Qt::StringLiterals;

const QString ReportChartAggregator::othersCategory = u"Outros"_s;
const QString ReportChartAggregator::emptyCategory = u"(sem valor)"_s;

namespace {
// The key of a category that is not text: its value's kind and its text, so 1 and "1" stay
// apart, as GROUP BY keeps them.
QString otherKey(const QVariant &value)
{
    // NULLs of every kind share the empty key and so one category.
    if (value.isNull())
        return {};
    // An int 1 gives "2:1" and a qlonglong 1 gives "4:1", so they are two categories.
    return QString::number(value.typeId()) + u':' + value.toString();
}
} // namespace

void ReportChartAggregator::Accumulator::add(const ReportDecimal &value, double number)
{
    sum += value;
    // The first value sets both bounds; compared with the initial 0, a series of 5 and 8 would get
    // a minimum of 0.
    if (count == 0 || number < min)
        min = number;
    if (count == 0 || number > max)
        max = number;
    ++count;
}

void ReportChartAggregator::Accumulator::merge(const Accumulator &other)
{
    // An empty accumulator still has bounds of 0, which must not be taken for values.
    if (other.count == 0)
        return;
    sum += other.sum;
    min = count == 0 ? other.min : std::min(min, other.min);
    max = count == 0 ? other.max : std::max(max, other.max);
    count += other.count;
}

double ReportChartAggregator::Accumulator::value(ReportChartAggregate aggregate) const
{
    switch (aggregate) {
    case ReportChartAggregate::Sum: return sum.toDouble();
    case ReportChartAggregate::Count: return double(count);
    case ReportChartAggregate::Avg: return count ? sum.toDouble() / double(count) : 0;
    case ReportChartAggregate::Min: return min;
    case ReportChartAggregate::Max: return max;
    }
    return 0;
}

// The chart is held by reference, so it must outlive the aggregator.
ReportChartAggregator::ReportChartAggregator(const ReportChart &chart) : chart_(chart) {}

bool ReportChartAggregator::bind(const ReportRowCursor &row, const QString &reportTitle,
                                 QString *error)
{
    reportTitle_ = reportTitle;
    const auto missing = [&](const QString &field) {
        *error = u"Relatório \"%1\", gráfico \"%2\": a consulta \"%3\" não devolve o campo '%4'."_s
                     .arg(reportTitle, chart_.title, chart_.query, field);
        return false;
    };
    categoryField_ = row.fieldIndex(chart_.category);
    if (categoryField_ < 0)
        return missing(chart_.category);
    seriesFields_.clear();
    for (const ReportChartSeries &s : chart_.series) {
        const int field = row.fieldIndex(s.field);
        if (field < 0)
            return missing(s.field);
        seriesFields_.append(field);
    }
    return true;
}

void ReportChartAggregator::shareColumns(const QList<int> &columnFields)
{
    // indexOf gives -1 for a field that is not a column; add() then reads that field from the
    // cursor.
    categoryColumn_ = int(columnFields.indexOf(categoryField_));
    seriesColumns_.clear();
    for (const int field : std::as_const(seriesFields_))
        seriesColumns_.append(int(columnFields.indexOf(field)));
}

bool ReportChartAggregator::add(const ReportRowCursor &row, QString *error,
                                const QVariantList *columnValues)
{
    ++rows_;
    // seriesColumns_ is empty until shareColumns() has run; column values passed without that call
    // are ignored.
    const bool shared = columnValues && !seriesColumns_.isEmpty();
    const QVariant category = shared && categoryColumn_ >= 0 ? columnValues->at(categoryColumn_)
                                                              : row.value(categoryField_);
    int c = lastCategory_;
    // Kind and null state are compared too, because QVariant's == can find an int and a qlonglong
    // equal although their keys differ.
    if (c < 0 || category.typeId() != lastCategoryValue_.typeId() ||
        category.isNull() != lastCategoryValue_.isNull() || category != lastCategoryValue_) {
        const bool text = category.typeId() == QMetaType::QString && !category.isNull();
        // Text has an index of its own, so the text "2:1" cannot meet the key of the int 1.
        QHash<QString, int> &index = text ? index_ : otherIndex_;
        const QString key = text ? category.toString() : otherKey(category);
        const auto found = index.constFind(key);
        if (found != index.constEnd()) {
            c = found.value();
        } else {
            c = int(labels_.size());
            index.insert(key, c);
            labels_.append(category.isNull() ? emptyCategory : formatReportFieldValue(category));
            accumulators_.resize(accumulators_.size() + seriesFields_.size());
        }
        lastCategoryValue_ = category;
        lastCategory_ = c;
    }
    // Each category owns a run of accumulators, one per series: with 3 series, category 2 starts
    // at 2 * 3 = 6.
    const qsizetype base = qsizetype(c) * seriesFields_.size();
    for (qsizetype s = 0; s < seriesFields_.size(); ++s) {
        const int column = shared ? seriesColumns_.at(s) : -1;
        const QVariant value = column >= 0 ? columnValues->at(column) : row.value(seriesFields_.at(s));
        if (value.isNull())
            continue; // as SQL's aggregates leave NULLs out
        if (chart_.series.at(s).aggregate == ReportChartAggregate::Count) {
            accumulators_[base + s].count++; // any value counts, number or not
            continue;
        }
        // The double serves the minimum and maximum, the decimal the sum; a value that gives no
        // decimal ends the pass with an error.
        const std::optional<double> number = reportFiniteNumber(value);
        const std::optional<ReportDecimal> decimal =
            number ? ReportDecimal::fromValue(value) : std::nullopt;
        if (!decimal) {
            QString shown = value.toString();
            if (shown.size() > 40)
                shown = shown.left(40) + QChar(0x2026);
            *error = u"Relatório \"%1\", gráfico \"%2\", série \"%3\" (campo %4), linha %5: o "
                     u"valor \"%6\" não é um número."_s.arg(reportTitle_, chart_.title,
                                                           chart_.series.at(s).caption,
                                                           chart_.series.at(s).field,
                                                           QString::number(rows_), shown);
            return false;
        }
        accumulators_[base + s].add(*decimal, *number);
    }
    return true;
}

void ReportChartAggregator::reset()
{
    labels_.clear();
    accumulators_.clear();
    index_.clear();
    otherIndex_.clear();
    lastCategoryValue_ = QVariant();
    // With no last category, the first row of the next group has to look its category up again.
    lastCategory_ = -1;
    rows_ = 0;
}

ReportChartData ReportChartAggregator::result() const
{
    const qsizetype seriesCount = seriesFields_.size();
    const int categories = int(labels_.size());
    // Category numbers are sorted instead of the labels, so each number still finds both its label
    // and its accumulators.
    QList<int> order(categories);
    std::iota(order.begin(), order.end(), 0);
    bool others = false;
    if (chart_.limit > 0 && categories > chart_.limit) {
        // The largest first; equal values keep the order they came in.
        const ReportChartAggregate first = chart_.series.first().aggregate;
        std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
            return accumulators_.at(qsizetype(a) * seriesCount).value(first) >
                   accumulators_.at(qsizetype(b) * seriesCount).value(first);
        });
        others = true;
    }
    // With a limit of 3, five categories give three entries plus one for the other two; exactly
    // three categories get no extra entry.
    const int kept = others ? chart_.limit : categories;
    ReportChartData data;
    for (int i = 0; i < kept; ++i)
        data.categories.append(labels_.at(order.at(i)));
    if (others)
        data.categories.append(othersCategory);
    for (qsizetype s = 0; s < seriesCount; ++s) {
        const ReportChartAggregate aggregate = chart_.series.at(s).aggregate;
        ReportChartSeriesValues values;
        values.caption = chart_.series.at(s).caption;
        for (int i = 0; i < kept; ++i)
            values.values.append(
                accumulators_.at(qsizetype(order.at(i)) * seriesCount + s).value(aggregate));
        if (others) {
            Accumulator rest;
            // Merging sums and counts weights the average by rows: a sum of 10 over 1 row and 20
            // over 4 rows give 30 / 5 = 6, not the 7.5 between their averages.
            for (int i = kept; i < categories; ++i)
                rest.merge(accumulators_.at(qsizetype(order.at(i)) * seriesCount + s));
            values.values.append(rest.value(aggregate));
        }
        data.series.append(values);
    }
    return data;
}
