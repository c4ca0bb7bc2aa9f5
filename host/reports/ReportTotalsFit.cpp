/*
 * Measures a sample total for each summed column against the room the page gives it, and words a
 * warning for those that do not fit. Widths are compared in points, the unit of the page layout,
 * and turned into millimetres only for the results shown to the user.
 */
#include "ReportTotalsFit.h"

#include "ReportPageLayout.h"

#include <QSet>

using namespace Qt::StringLiterals;

namespace {

constexpr double pointsPerMm = 72.0 / 25.4;
constexpr int ruleDigits = 12;

QString widestTotal(const ReportFormat &format)
{
    QString digits;
    for (int i = 0; i < ruleDigits; ++i) {
        if (i > 0 && (ruleDigits - i) % 3 == 0)
            digits += u'.';
        digits += u'9';
    }
    if (format.kind == ReportFormat::Kind::Number && format.decimals > 0)
        digits += u',' + QString(format.decimals, u'9');
    return digits;
}

QString millimetres(double mm)
{
    return QString::number(mm, 'f', 1).replace(u'.', u',');
}

} // namespace

QList<ReportNarrowTotal> reportNarrowTotals(const ReportDefinition &def,
                                            const PdfFontMetrics &metrics)
{
    // A set, so a field that is both totalled and subtotalled is reported once.
    QSet<int> summed;
    for (const QString &field : def.totals)
        summed.insert(def.columnOf(field));
    for (const ReportGroup &group : def.groups) {
        for (const QString &field : group.subtotals)
            summed.insert(def.columnOf(field));
    }
    const QList<double> widths = ReportPageLayout::columnWidths(def);
    QList<ReportNarrowTotal> narrow;
    for (int c = 0; c < def.columns.size(); ++c) {
        if (!summed.contains(c))
            continue;
        const QString sample = widestTotal(def.columns.at(c).format);
        const double text = metrics.textWidth(sample, true, ReportPageLayout::detailSize);
        // The cell is padded on both sides; neededMm adds the same padding back, so that it
        // compares with widthMm.
        const double room = widths.at(c) - 2 * ReportPageLayout::cellPadding;
        if (text <= room)
            continue;
        ReportNarrowTotal n;
        n.column = c;
        n.widthMm = widths.at(c) / pointsPerMm;
        n.neededMm = (text + 2 * ReportPageLayout::cellPadding) / pointsPerMm;
        // With a text of 80 points and a room of 60, this holds only if the smallest scale is 0.75
        // or less.
        n.shrinks = text * ReportPageLayout::smallestNumberScale <= room;
        n.sample = sample;
        narrow.append(n);
    }
    return narrow;
}

QString reportNarrowTotalsWarning(const ReportDefinition &def,
                                  const QList<ReportNarrowTotal> &narrow)
{
    QStringList sentences;
    for (const ReportNarrowTotal &n : narrow) {
        sentences.append(
            u"A coluna \"%1\" tem %2 mm na página e um total de até 12 dígitos (%3) precisa de "
            u"%4 mm: os totais maiores sairão %5."_s.arg(
                def.columns.at(n.column).caption, millimetres(n.widthMm), n.sample,
                millimetres(n.neededMm), n.shrinks ? u"em letra menor"_s : u"como \"###\""_s));
    }
    return sentences.join(u' ');
}
