#pragma once
// The words of a chart's members in a definition ("bar", "avg", "groupFooter") and what the
// designer calls them, in the order of their enums: the loader, the designer's editor and its
// band view read the one table.
#include "reports_export.h"

#include <QList>
#include <QString>

struct ReportChartChoice
{
    QString member;  // as the definition writes it
    QString caption; // as the designer shows it
};

// In the order of ReportChartType, ReportChartAggregate and ReportChart::Position.
OMV_REPORTS_EXPORT const QList<ReportChartChoice> &reportChartTypes();
OMV_REPORTS_EXPORT const QList<ReportChartChoice> &reportChartAggregates();
OMV_REPORTS_EXPORT const QList<ReportChartChoice> &reportChartPositions();

// The place of member in the list, -1 when it is none of them.
OMV_REPORTS_EXPORT int reportChartChoiceIndex(const QList<ReportChartChoice> &list,
                                              const QString &member);
// The caption of member, or member itself when it is none of them.
OMV_REPORTS_EXPORT QString reportChartCaption(const QList<ReportChartChoice> &list,
                                              const QString &member);
