#pragma once
// A date filter kept relative to the day the options are loaded: an anchor ("hoje", "ontem",
// "início do mês", "fim do mês", "início do ano") shifted by a number of days. A set saved in
// one month and loaded in the next gives that month's dates. Text form: the anchor, then the
// shift with its sign when it is not 0: "início do mês", "hoje-7", "fim do mês+1".
#include "reportbase_export.h"

#include <QDate>
#include <QString>
#include <optional>

struct OMV_REPORTBASE_EXPORT RelativeDate
{
    enum class Anchor { Today, Yesterday, MonthStart, MonthEnd, YearStart };
    Anchor anchor = Anchor::Today;
    int days = 0;

    QDate resolve(QDate today) const;
    QString text() const;
    // nullopt for a text that is no relative date.
    static std::optional<RelativeDate> parse(const QString &text);
    // How date is best kept relative to today: the start or end of today's month or the start of
    // its year when it is one of those days, else today shifted.
    static RelativeDate nearest(QDate date, QDate today);

    bool operator==(const RelativeDate &) const = default;
};
