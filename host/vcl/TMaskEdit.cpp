#include "TMaskEdit.h"

#include <QApplication>
#include <QClipboard>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMouseEvent>

#include <algorithm>

using namespace Qt::StringLiterals;

TMaskEdit::TMaskEdit(QWidget *parent) : TEdit(parent)
{}

TMaskEdit::~TMaskEdit() = default;

void TMaskEdit::SetEditMask(const QString &editMask)
{
    const bool wasMasked = mask_.isMasked();
    const QString value = Text();
    // What was entered carries over to the new mask: from a mask, the entered characters alone
    // (the old literals mean nothing to the new one); from a plain edit, its text as a value.
    const QString entered = wasMasked ? mask_.enteredCharacters(text()) : value;
    if (!wasMasked)
        unmaskedMaxLength_ = maxLength();
    mask_ = ::EditMask(editMask);

    if (!mask_.isMasked()) {
        setAcceptDrops(true);
        if (wasMasked)
            setMaxLength(unmaskedMaxLength_);
        TEdit::SetText(value);
        return;
    }
    // A drop would insert text past the mask's rules.
    setAcceptDrops(false);
    setMaxLength(std::max(mask_.length(), 1));
    const QString chars = applyCharCase(entered);
    setDisplay(wasMasked ? mask_.layoutInput(chars) : mask_.layout(chars), 0);
}

QString TMaskEdit::EditText() const
{
    return text();
}

void TMaskEdit::SetEditText(const QString &display)
{
    if (!mask_.isMasked()) {
        TEdit::SetText(display);
        return;
    }
    setDisplay(recased(display), 0);
}

QString TMaskEdit::Text() const
{
    if (!mask_.isMasked())
        return TEdit::Text();
    return mask_.text(text());
}

void TMaskEdit::SetText(const QString &value)
{
    if (!mask_.isMasked()) {
        TEdit::SetText(value);
        return;
    }
    // TEdit re-applies CharCase by handing the current text back; that is the display, not a
    // value, so it is kept in place and only re-cased.
    if (value == text()) {
        setDisplay(recased(value), cursorPosition());
        return;
    }
    setDisplay(mask_.layout(applyCharCase(value)), 0);
}

void TMaskEdit::Clear()
{
    if (!mask_.isMasked()) {
        TEdit::Clear();
        return;
    }
    setDisplay(mask_.blankText(), 0);
}

std::pair<int, int> TMaskEdit::selectionRange() const
{
    if (!hasSelectedText())
        return {cursorPosition(), cursorPosition()};
    const int start = selectionStart();
    return {start, start + int(selectedText().size())};
}

QChar TMaskEdit::applyCharCase(QChar c) const
{
    switch (CharCase()) {
    case ecUpperCase:
        return c.toUpper();
    case ecLowerCase:
        return c.toLower();
    case ecNormal:
        break;
    }
    return c;
}

QString TMaskEdit::recased(const QString &display) const
{
    QString out = mask_.conform(display);
    for (int i = 0; i < mask_.length(); ++i) {
        if (mask_.positions().at(i).input && out.at(i) != mask_.blank())
            out[i] = mask_.convert(i, applyCharCase(out.at(i)));
    }
    return out;
}

void TMaskEdit::setDisplay(const QString &display, int cursor)
{
    if (display != text())
        setText(display); // textChanged: OnChange
    setCursorPosition(cursor);
}

void TMaskEdit::apply(const ::EditMask::EditResult &result)
{
    if (!result.accepted) {
        QApplication::beep();
        return;
    }
    setDisplay(result.text, result.cursor);
}

void TMaskEdit::pasteText(const QString &chars)
{
    if (!mask_.isMasked() || isReadOnly()) {
        TEdit::pasteText(chars);
        return;
    }
    const auto [from, to] = selectionRange();
    apply(mask_.paste(text(), from, to, keyPressFiltered(chars)));
}

void TMaskEdit::deleteSelection()
{
    if (!mask_.isMasked()) {
        TEdit::deleteSelection();
        return;
    }
    const auto [from, to] = selectionRange();
    if (from != to)
        apply(mask_.deleteForward(text(), from, to));
}

void TMaskEdit::cutSelection()
{
    if (!mask_.isMasked()) {
        TEdit::cutSelection();
        return;
    }
    if (!hasSelectedText() || echoMode() != QLineEdit::Normal)
        return;
    copy();
    deleteSelection();
}

void TMaskEdit::acceptKey(QKeyEvent *event, QChar typed)
{
    if (!mask_.isMasked() || isReadOnly()) {
        TEdit::acceptKey(event, typed);
        return;
    }
    event->accept();
    const auto [from, to] = selectionRange();
    // Ctrl without Alt (Ctrl+Alt is AltGr, which types characters).
    const bool shortcut =
        (event->modifiers() & Qt::ControlModifier) && !(event->modifiers() & Qt::AltModifier);

    // Every key that would change the text is handled here; only moves, selection, copy and keys
    // that change nothing reach QLineEdit, so its own editing never bypasses the mask.
    if (event->matches(QKeySequence::Paste)) {
        pasteText(QApplication::clipboard()->text());
    } else if (event->matches(QKeySequence::Cut)) {
        cutSelection();
    } else if (event->matches(QKeySequence::Undo) || event->matches(QKeySequence::Redo)) {
        // The mask edit keeps no undo history.
    } else if (event->matches(QKeySequence::DeleteCompleteLine)) {
        Clear();
    } else if (event->matches(QKeySequence::DeleteEndOfLine)) {
        apply(mask_.deleteForward(text(), from, from == to ? mask_.length() : to));
    } else if (event->matches(QKeySequence::DeleteStartOfWord) ||
               event->key() == Qt::Key_Backspace || typed == u'\b') {
        apply(mask_.backspace(text(), from, to));
    } else if (event->matches(QKeySequence::DeleteEndOfWord) || event->key() == Qt::Key_Delete) {
        apply(mask_.deleteForward(text(), from, to));
    } else if (shortcut) {
        QLineEdit::keyPressEvent(event); // select all, copy, word moves; none of them types
    } else if (!typed.isNull() && typed.isPrint()) {
        apply(mask_.typeChar(text(), from, to, applyCharCase(typed)));
    } else if (!event->text().isEmpty() && event->text().at(0).isPrint()) {
        pasteText(event->text()); // several characters at once (a compose sequence)
    } else {
        QLineEdit::keyPressEvent(event);
    }
}

void TMaskEdit::mouseReleaseEvent(QMouseEvent *event)
{
    TEdit::mouseReleaseEvent(event);
    if (!mask_.isMasked() || hasSelectedText() || event->button() != Qt::LeftButton)
        return;
    // A click past the entered characters puts the cursor where the entry continues, so typing
    // into a cleared edit starts at its first position.
    const QString display = mask_.conform(text());
    int resume = 0;
    for (int i = mask_.length() - 1; i >= 0; --i) {
        if (mask_.positions().at(i).input && display.at(i) != mask_.blank()) {
            resume = i + 1;
            break;
        }
    }
    const int at = mask_.nextInput(resume);
    if (at >= 0 && cursorPosition() > at)
        setCursorPosition(at);
}

void TMaskEdit::inputMethodEvent(QInputMethodEvent *event)
{
    if (!mask_.isMasked() || isReadOnly()) {
        TEdit::inputMethodEvent(event);
        return;
    }
    // Only committed text counts; it is typed through the mask. Pre-edit text is not shown.
    if (!event->commitString().isEmpty())
        pasteText(event->commitString());
    event->accept();
}

