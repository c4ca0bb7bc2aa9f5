/*
 * Wraps Qt's combo box: index changes, by the user or by code, fire OnChange, except while
 * SetItems refills the list.
 */
#include "TComboBox.h"

#include "EventBinding.h"

TComboBox::TComboBox(QWidget *parent) : QComboBox(parent), TControl(this)
{
    connect(this, &QComboBox::currentIndexChanged, this,
            [this] { fireEvent(OnChange, static_cast<TObject *>(this)); });
}

TComboBox::~TComboBox() = default;

QStringList TComboBox::Items() const
{
    QStringList items;
    for (int i = 0; i < count(); ++i)
        items.append(itemText(i));
    return items;
}

void TComboBox::SetItems(const QStringList &items)
{
    const QString current = currentText();
    // Clearing and refilling change the index several times; the blocker keeps OnChange silent
    // until the function ends.
    const QSignalBlocker blocker(this);
    clear();
    addItems(items);
    // With B selected, the new list B, D selects index 0; a text no longer present gives -1,
    // nothing selected.
    setCurrentIndex(items.indexOf(current));
}
