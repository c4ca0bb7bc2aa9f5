#pragma once
// The values a chart draws: its categories in order and, per series, one value per category.
// "Outros", when the chart keeps only its largest categories, is the last category.
#include "ReportChart.h"
#include "reports_export.h"

#include <QList>
#include <QString>
#include <QStringList>

struct ReportChartSeriesValues
{
    QString caption;
    QList<double> values; // one per category
};

struct ReportChartData
{
    QStringList categories;
    QList<ReportChartSeriesValues> series;

    bool isEmpty() const { return categories.isEmpty(); }
};
