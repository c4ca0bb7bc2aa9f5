#include "TEdit.h"

#include "EventBinding.h"
#include "KeyCodes.h"

#include <QKeyEvent>

TEdit::TEdit(QWidget *parent) : QLineEdit(parent), TControl(this)
{
    connect(this, &QLineEdit::textChanged, this,
            [this] { fireEvent(OnChange, static_cast<TObject *>(this)); });
}

TEdit::~TEdit() = default;

QString TEdit::Text() const
{
    return text();
}

void TEdit::SetText(const QString &value)
{
    switch (charCase_) {
    case ecUpperCase: setText(value.toUpper()); break;
    case ecLowerCase: setText(value.toLower()); break;
    case ecNormal: setText(value); break;
    }
}

void TEdit::Clear()
{
    clear();
}

void TEdit::SetCharCase(TEditCharCase charCase)
{
    charCase_ = charCase;
    const int cursor = cursorPosition();
    if (charCase == ecUpperCase)
        setText(text().toUpper());
    else if (charCase == ecLowerCase)
        setText(text().toLower());
    setCursorPosition(cursor);
}

void TEdit::SetTabStop(bool tabStop)
{
    setFocusPolicy(tabStop ? Qt::StrongFocus : Qt::ClickFocus);
}

void TEdit::keyPressEvent(QKeyEvent *event)
{
    quint16 key = virtualKeyCode(event);
    if (key && OnKeyDown) {
        if (!guardedCall([&] { OnKeyDown(this, key, shiftState(event)); }))
            return;
        if (key == 0)
            return; // the handler consumed the key
    }
    QChar typed;
    const QString text = event->text();
    if (text.size() == 1 && (text.at(0).isPrint() || text.at(0) == u'\b' || text.at(0) == u'\r' ||
                             text.at(0) == u'\t'))
        typed = text.at(0);
    if (!typed.isNull() && OnKeyPress) {
        if (!guardedCall([&] { OnKeyPress(this, typed); }))
            return;
        if (typed.isNull())
            return; // dropped
    }
    acceptKey(event, typed);
}

void TEdit::acceptKey(QKeyEvent *event, QChar typed)
{
    if (!typed.isNull() && typed.isPrint()) {
        QChar shown = typed;
        if (charCase_ == ecUpperCase)
            shown = typed.toUpper();
        else if (charCase_ == ecLowerCase)
            shown = typed.toLower();
        if (shown != event->text().at(0) || typed != event->text().at(0)) {
            insert(QString(shown));
            return;
        }
    }
    QLineEdit::keyPressEvent(event);
}
