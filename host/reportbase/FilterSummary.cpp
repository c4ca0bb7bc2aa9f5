/*
 * Reads the widgets of a filter area into caption and value entries, and turns a list of such
 * entries into one line of text. filterGroupEntries takes the visible groups directly under the
 * area, sorts them by position and lets describeGroup read each one; describeFilterEntries works
 * on the entries alone and touches no widget. Between the two steps a caller can change value, set
 * and applied, which the widgets cannot tell by themselves.
 */
#include "FilterSummary.h"

#include <components/EmptyString.h>
#include <vcl/TEdit.h>

#include <QAbstractButton>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// Positions are taken relative to the window, so widgets with different parents can be compared.
// The y decides first and x only breaks a tie: (200, 10) comes before (5, 11).
bool above(const QWidget *a, const QWidget *b)
{
    const QPoint pa = a->mapTo(a->window(), QPoint());
    const QPoint pb = b->mapTo(b->window(), QPoint());
    return pa.y() != pb.y() ? pa.y() < pb.y() : pa.x() < pb.x();
}

template<class T>
QList<T *> inScreenOrder(const QWidget *parent)
{
    QList<T *> items = parent->findChildren<T *>();
    std::sort(items.begin(), items.end(), above);
    return items;
}

QString withoutAccelerator(QString text)
{
    return text.remove(u'&');
}

QString describeGroup(const QWidget *group)
{
    QStringList parts;
    for (const QRadioButton *radio : inScreenOrder<QRadioButton>(group)) {
        if (radio->isChecked())
            parts.append(withoutAccelerator(radio->text()));
    }
    QStringList values;
    for (const QLineEdit *edit : inScreenOrder<QLineEdit>(group)) {
        // A cleared mask or date edit shows its blanks; its text says it is empty.
        const auto *vcl = dynamic_cast<const TEdit *>(edit);
        const QString text = edit->displayText().trimmed();
        // isVisibleTo asks whether the edit would show once its window does, so a summary made
        // before the window is shown still finds it.
        if (EmptyString(vcl ? vcl->Text() : edit->text()) || !edit->isVisibleTo(group->window()))
            continue;
        // An edit "0001" followed by a read-only "MATRIZ" gives "0001 - MATRIZ"; a further
        // editable "0002" then makes it "0001 - MATRIZ a 0002". A read-only edit with no value
        // before it stands as a value of its own.
        if ((edit->isReadOnly() || !edit->isEnabled()) && !values.isEmpty())
            values.last() += u" - "_s + text;
        else
            values.append(text);
    }
    if (!values.isEmpty())
        parts.append(values.join(u" a "_s));
    return parts.join(u' ');
}

} // namespace

QString describeFilterEntries(const QList<FilterSummaryEntry> &entries)
{
    // none_of is also true for an empty list, so a screen without entries gets this sentence too.
    if (std::none_of(entries.begin(), entries.end(),
                     [](const FilterSummaryEntry &e) { return e.applied; }))
        return u"Nenhum filtro da tela é aplicado por este relatório."_s;
    QStringList described;
    for (const FilterSummaryEntry &entry : entries) {
        if (entry.applied && !entry.value.isEmpty())
            described.append(entry.caption + u": "_s + entry.value);
        else if (!entry.applied && entry.set)
            described.append(entry.caption + u": não aplicado por este relatório"_s);
    }
    return described.join(u" · "_s);
}

QList<FilterSummaryEntry> filterGroupEntries(const QWidget *filterArea, const QWidget *skip)
{
    QList<QWidget *> groups;
    for (QObject *child : filterArea->children()) {
        auto *widget = qobject_cast<QWidget *>(child);
        if (!widget || widget == skip || !widget->isVisibleTo(filterArea->window()))
            continue;
        // A plain panel counts only if it holds a label; the caption code below relies on that
        // when it takes labels.first().
        if (qobject_cast<QGroupBox *>(widget) || !widget->findChildren<QLabel *>().isEmpty())
            groups.append(widget);
    }
    std::sort(groups.begin(), groups.end(), above);
    QList<FilterSummaryEntry> entries;
    for (const QWidget *group : groups) {
        QString caption;
        if (const auto *box = qobject_cast<const QGroupBox *>(group)) {
            caption = box->title();
        } else {
            const QList<QLabel *> labels = inScreenOrder<QLabel>(group);
            caption = labels.first()->text();
        }
        FilterSummaryEntry entry;
        entry.caption = withoutAccelerator(caption).trimmed();
        entry.value = describeGroup(group);
        entry.set = !entry.value.isEmpty();
        entries.append(entry);
    }
    return entries;
}
