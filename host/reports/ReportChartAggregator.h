#pragma once
// Gathers the values of one chart as the rows of its query pass: one entry per category, each
// series combined over the rows of that category as SQL's aggregates would (SUM, COUNT, AVG, MIN
// and MAX of the field, NULLs left out; a sum in decimal, to the cent). No row is kept. A chart
// with a limit keeps its `limit` largest categories by the first series and puts the others
// together as "Outros" (summed or counted; their average, minimum or maximum over all their rows).
#include "ReportChart.h"
#include "ReportChartData.h"
#include "ReportDecimal.h"
#include "reports_export.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QVariant>

class ReportRowCursor;

class OMV_REPORTS_EXPORT ReportChartAggregator
{
public:
    explicit ReportChartAggregator(const ReportChart &chart);

    // Finds the chart's fields in the query's result; false with the reason in Portuguese.
    bool bind(const ReportRowCursor &row, const QString &reportTitle, QString *error);
    // Fields that are also columns of the detail band are taken from the row's column values
    // (columnFields: the result's field of each column) instead of being read again.
    void shareColumns(const QList<int> &columnFields);
    // Adds the current row; false with the reason when a series value is not a number.
    // columnValues: the row's values by column, when shareColumns was called.
    bool add(const ReportRowCursor &row, QString *error, const QVariantList *columnValues = nullptr);
    // Forgets what was gathered (a new group starts).
    void reset();
    ReportChartData result() const;

    const ReportChart &chart() const { return chart_; }

    static const QString othersCategory;
    static const QString emptyCategory; // the label of a NULL category

private:
    struct Accumulator
    {
        ReportDecimal sum;
        qint64 count = 0;
        double min = 0;
        double max = 0;

        void add(const ReportDecimal &value, double number);
        void merge(const Accumulator &other);
        double value(ReportChartAggregate aggregate) const;
    };

    const ReportChart &chart_;
    QString reportTitle_;
    int categoryField_ = -1;
    QList<int> seriesFields_;
    QStringList labels_;              // by category, in the order they came
    QList<Accumulator> accumulators_; // category * series count + series
    QHash<QString, int> index_;       // text category -> category
    QHash<QString, int> otherIndex_;  // category of another kind (its kind and text) -> category
    int categoryColumn_ = -1;         // the category's column, or -1: read from the row
    QList<int> seriesColumns_;
    QVariant lastCategoryValue_;      // rows sorted by category skip the hash
    int lastCategory_ = -1;
    qint64 rows_ = 0;
};
