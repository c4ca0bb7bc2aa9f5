/*
 * Converts between a calendar date, an anchor with a shift in days, and the text of that pair. The
 * caller passes today in, so nothing here reads the clock. text() and parse() share the table in
 * anchorNames, so a name changed there changes for writing and reading alike, and texts saved with
 * the old name no longer parse.
 */
#include "RelativeDate.h"

#include <QRegularExpression>
#include <array>
#include <utility>

using namespace Qt::StringLiterals;

namespace {

using Anchor = RelativeDate::Anchor;

const std::array<std::pair<Anchor, QStringView>, 5> &anchorNames()
{
    static const std::array<std::pair<Anchor, QStringView>, 5> names{{
        {Anchor::Today, u"hoje"},
        {Anchor::Yesterday, u"ontem"},
        {Anchor::MonthStart, u"início do mês"},
        {Anchor::MonthEnd, u"fim do mês"},
        {Anchor::YearStart, u"início do ano"},
    }};
    return names;
}

QDate anchorDate(Anchor anchor, QDate today)
{
    switch (anchor) {
    case Anchor::Today:
        return today;
    case Anchor::Yesterday:
        return today.addDays(-1);
    case Anchor::MonthStart:
        return QDate(today.year(), today.month(), 1);
    case Anchor::MonthEnd:
        return QDate(today.year(), today.month(), today.daysInMonth());
    case Anchor::YearStart:
        return QDate(today.year(), 1, 1);
    }
    return today;
}

} // namespace

QDate RelativeDate::resolve(QDate today) const
{
    // The shift is applied after the anchor is found: "fim do mês+1" on 10 February 2024 goes to
    // 29 February and then to 1 March.
    return anchorDate(anchor, today).addDays(days);
}

QString RelativeDate::text() const
{
    QString name;
    for (const auto &[a, n] : anchorNames()) {
        if (a == anchor)
            name = n.toString();
    }
    if (days == 0)
        return name;
    return name + (days > 0 ? u"+"_s : u"-"_s) + QString::number(qAbs(days));
}

std::optional<RelativeDate> RelativeDate::parse(const QString &text)
{
    // The name group is lazy and leaves the sign and digits to the optional group: "hoje - 7"
    // splits into "hoje", "-" and "7". With six digits the whole text stays in the name, which
    // then matches no anchor.
    static const QRegularExpression form(u"^\\s*(.*?)\\s*(?:([+-])\\s*(\\d{1,5}))?\\s*$"_s);
    const QRegularExpressionMatch match = form.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    const QString name = match.captured(1);
    for (const auto &[anchor, n] : anchorNames()) {
        if (name.compare(n, Qt::CaseInsensitive) != 0)
            continue;
        RelativeDate date{anchor, 0};
        if (!match.captured(3).isEmpty()) {
            date.days = match.captured(3).toInt();
            if (match.captured(2) == u"-"_s)
                date.days = -date.days;
        }
        return date;
    }
    return std::nullopt;
}

RelativeDate RelativeDate::nearest(QDate date, QDate today)
{
    // The first match wins, so in January the 1st is kept as the start of the month, not of the
    // year. With today at 15 March, 1 March becomes MonthStart and 8 March becomes Today with -7.
    for (Anchor anchor : {Anchor::MonthStart, Anchor::MonthEnd, Anchor::YearStart}) {
        if (anchorDate(anchor, today) == date)
            return {anchor, 0};
    }
    return {Anchor::Today, int(today.daysTo(date))};
}
