/*
 * Keeps three fixed tables that pair the word a definition stores with its Portuguese caption, and
 * looks words up in them. The caption lookup goes through the index lookup, so both match a word
 * exactly, case included.
 */
#include "ReportChartNames.h"

using namespace Qt::StringLiterals;

const QList<ReportChartChoice> &reportChartTypes()
{
    // Built on the first call and kept until the program ends, so the reference handed out stays
    // valid. A row's position is the index callers get, so moving a row changes what that index
    // means.
    static const QList<ReportChartChoice> types{{u"bar"_s, u"Barras"_s},
                                                {u"horizontalBar"_s, u"Barras horizontais"_s},
                                                {u"line"_s, u"Linha"_s},
                                                {u"pie"_s, u"Pizza"_s}};
    return types;
}

const QList<ReportChartChoice> &reportChartAggregates()
{
    static const QList<ReportChartChoice> aggregates{{u"sum"_s, u"Soma"_s},
                                                     {u"count"_s, u"Contagem"_s},
                                                     {u"avg"_s, u"Média"_s},
                                                     {u"min"_s, u"Mínimo"_s},
                                                     {u"max"_s, u"Máximo"_s}};
    return aggregates;
}

const QList<ReportChartChoice> &reportChartPositions()
{
    static const QList<ReportChartChoice> positions{{u"summary"_s, u"No sumário"_s},
                                                    {u"groupFooter"_s, u"No rodapé do grupo"_s},
                                                    {u"page"_s, u"Em página própria"_s}};
    return positions;
}

int reportChartChoiceIndex(const QList<ReportChartChoice> &list, const QString &member)
{
    for (qsizetype i = 0; i < list.size(); ++i) {
        if (list.at(i).member == member)
            return int(i);
    }
    return -1;
}

QString reportChartCaption(const QList<ReportChartChoice> &list, const QString &member)
{
    const int at = reportChartChoiceIndex(list, member);
    // "sum" gives "Soma" from the aggregates, while "Sum" matches no row and comes back as "Sum".
    return at < 0 ? member : list.at(at).caption;
}
