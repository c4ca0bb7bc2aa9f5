#pragma once
// A chart of a report definition ("charts" in the file, see README): what it draws (bars, lines
// or a pie), the query and fields it reads, how the rows that share a category are combined,
// where it stands in the report and its size. Plain data; the loader checks it.
#include <QList>
#include <QString>

enum class ReportChartType { Bar, HorizontalBar, Line, Pie };

// How the values of the rows that share a category become one value.
enum class ReportChartAggregate { Sum, Count, Avg, Min, Max };

struct ReportChartSeries
{
    QString field;
    QString caption;
    ReportChartAggregate aggregate = ReportChartAggregate::Sum;
};

struct ReportChart
{
    // summary: after the totals at the end of the report; groupFooter: after the footer of
    // each group of `group` (over that group's rows); page: a page of its own at the end.
    enum class Position { Summary, GroupFooter, Page };

    ReportChartType type = ReportChartType::Bar;
    QString title;
    QString query;               // the name of the query it reads; the loader fills the first's
    QString category;            // the field whose values are the categories
    QList<ReportChartSeries> series;
    Position position = Position::Summary;
    QString group;               // the group's field, for a groupFooter chart
    double width = 180;          // millimetres
    double height = 90;
    int limit = 0;               // the N largest categories, the rest as "Outros"; 0: all
};
