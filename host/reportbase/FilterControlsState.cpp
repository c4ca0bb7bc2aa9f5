/*
 * Saves the filter controls found under a widget as text lines of prefix, object name, "=" and
 * value, and later puts such lines back. capture() and restore() must agree on the value forms: 1
 * or 0 for a radio button, an ISO date or "@" with a relative date, empty for no valid date, and
 * plain text for other edits. Controls are matched by object name alone, so renaming one orphans
 * its saved line.
 */
#include "FilterControlsState.h"

#include "RelativeDate.h"
#include "TfrmDadosBkgRel.h"

#include <components/TDateEditPlus.h>
#include <vcl/TEdit.h>
#include <vcl/TMaskEdit.h>
#include <vcl/TRadioButton.h>

#include <QHash>
#include <utility>

using namespace Qt::StringLiterals;

namespace FilterControlsState {

namespace {

QString line(const QWidget *control, const QString &value)
{
    return Prefix.toString() + control->objectName() + u'=' + value;
}

} // namespace

QStringList capture(const QWidget &area, bool relativeDates, QDate today,
                    const QList<const QWidget *> &leftOut)
{
    QStringList lines;
    const QList<QWidget *> controls = area.findChildren<QWidget *>();
    for (const QWidget *control : controls) {
        if (control->objectName().isEmpty() || leftOut.contains(control))
            continue;
        if (const auto *radio = qobject_cast<const TRadioButton *>(control)) {
            lines.append(line(control, radio->Checked() ? u"1"_s : u"0"_s));
        } else if (const auto *date = qobject_cast<const TDateEditPlus *>(control)) {
            // An invalid date is saved as an empty value, which restore() turns into Clear()
            // rather than a refusal.
            if (!date->IsValidDate()) {
                lines.append(line(control, QString()));
                continue;
            }
            // A relative date is resolved again from the day of the restore, while an ISO one such
            // as 2024-03-05 stays fixed.
            const QDate day = date->GetDate().date();
            lines.append(line(control, relativeDates
                                           ? u"@"_s + RelativeDate::nearest(day, today).text()
                                           : day.toString(Qt::ISODate)));
        } else if (const auto *edit = qobject_cast<const TEdit *>(control)) {
            lines.append(line(control, edit->Text()));
        }
    }
    return lines;
}

QStringList restore(QWidget &area, const QStringList &lines, QDate today,
                    const QList<const QWidget *> &leftOut)
{
    QHash<QString, QString> values;
    for (const QString &l : lines) {
        if (!l.startsWith(Prefix))
            continue;
        // Splitting at the first "=" keeps any later one in the value: "edit=a=b" after the prefix
        // gives name "edit" and value "a=b". If a name occurs twice, the last line wins.
        const qsizetype eq = l.indexOf(u'=');
        if (eq > 0)
            values.insert(l.mid(Prefix.size(), eq - Prefix.size()), l.mid(eq + 1));
    }
    QStringList refused;
    const QList<QWidget *> controls = area.findChildren<QWidget *>();
    for (QWidget *control : controls) {
        const auto it = values.constFind(control->objectName());
        if (it == values.constEnd() || leftOut.contains(control))
            continue;
        // dynamic_cast crosses from QWidget to TControl; a control without that base gives null
        // and is restored as usual. Tagged controls are still captured, just not restored.
        const auto *vcl = dynamic_cast<const TControl *>(control);
        if (vcl && vcl->Tag() == TfrmDadosBkgRel::TagKeepOnRestore)
            continue;
        const QString &value = it.value();
        if (auto *radio = qobject_cast<TRadioButton *>(control)) {
            // A stored 0 changes nothing; only the button stored as 1 is acted on.
            if (value == u"1"_s) {
                auto click = std::exchange(radio->OnClick, {}); // checked without its handler
                radio->SetChecked(true);
                radio->OnClick = std::move(click);
            }
        } else if (auto *date = qobject_cast<TDateEditPlus *>(control)) {
            if (value.isEmpty()) {
                date->Clear();
                continue;
            }
            // Stays null, and therefore invalid, when the relative text does not parse.
            QDate day;
            if (value.startsWith(u'@')) {
                if (const auto relative = RelativeDate::parse(value.mid(1)))
                    day = relative->resolve(today);
            } else {
                day = QDate::fromString(value, Qt::ISODate);
            }
            // A refused date leaves the control's present value alone and returns its name to the
            // caller; 1899-12-31 is refused, 1900-01-01 accepted.
            if (day.isValid() && day.year() >= 1900)
                date->SetDate(TDateTime::fromDate(day));
            else
                refused.append(control->objectName());
        } else if (auto *edit = qobject_cast<TEdit *>(control)) {
            edit->SetText(value);
        }
    }
    return refused;
}

} // namespace FilterControlsState
