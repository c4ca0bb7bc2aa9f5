/*
 * Routes typed, pasted, dropped and input-method text through OnKeyPress and the CharCase before
 * QLineEdit inserts it. A key passes OnKeyDown, then OnKeyPress, then acceptKey. Bulk text passes
 * keyPressFiltered, either inside pasteText or, for drops and input-method commits, in a rebuilt
 * event handed to the base class. SetText applies only the case, not OnKeyPress. A key or KeyPress
 * handler runs inside guardedCall, and a false return drops the key or the whole bulk text.
 */
#include "TEdit.h"

#include "EventBinding.h"
#include "KeyCodes.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDropEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>

using namespace Qt::StringLiterals;

TEdit::TEdit(QWidget *parent) : QLineEdit(parent), TControl(this)
{
    // The lambda reads OnChange when the text changes, so a handler assigned after construction is
    // used.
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
    setText(applyCharCase(value));
}

void TEdit::Clear()
{
    clear();
}

void TEdit::SetCharCase(TEditCharCase charCase)
{
    charCase_ = charCase;
    // setText moves the cursor to the end, so the position is saved here and put back afterwards.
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

namespace {

// The character a key types as the classic control delivers it: Ctrl plus a letter is its control
// character (Ctrl+A 0x01 to Ctrl+Z 0x1A; Ctrl+Alt is AltGr, which types characters); otherwise a
// printable character, backspace, return or tab as the key gives it.
QChar typedCharacter(const QKeyEvent *event)
{
    const Qt::KeyboardModifiers modifiers = event->modifiers();
    if ((modifiers & Qt::ControlModifier) && !(modifiers & Qt::AltModifier) &&
        event->key() >= Qt::Key_A && event->key() <= Qt::Key_Z)
        return QChar(char16_t(event->key() - Qt::Key_A + 1));
    const QString text = event->text();
    if (text.size() == 1 && (text.at(0).isPrint() || text.at(0) == u'\b' || text.at(0) == u'\r' ||
                             text.at(0) == u'\t'))
        return text.at(0);
    // Null stands both for keys without text, such as arrows, and for text of several characters;
    // acceptKey tells them apart by event->text().
    return {};
}

} // namespace

void TEdit::keyPressEvent(QKeyEvent *event)
{
    quint16 key = virtualKeyCode(event);
    if (key && OnKeyDown) {
        if (!guardedCall([&] { OnKeyDown(this, key, shiftState(event)); }))
            return;
        // Only zero matters here: another code set by the handler does not change what is typed,
        // which still comes from the event.
        if (key == 0)
            return; // the handler consumed the key
    }
    QChar typed = typedCharacter(event);
    if (!typed.isNull() && OnKeyPress) {
        if (!guardedCall([&] { OnKeyPress(this, typed); }))
            return;
        if (typed.isNull()) {
            // Accepted so that the dropped key does not travel on to the parent widget.
            event->accept();
            return; // dropped: the key does nothing, not even a paste
        }
    }
    acceptKey(event, typed);
}

void TEdit::acceptKey(QKeyEvent *event, QChar typed)
{
    // Tested first because QLineEdit's own handling of the shortcut would insert the clipboard
    // without asking OnKeyPress.
    if (event->matches(QKeySequence::Paste)) {
        event->accept();
        pasteText(QApplication::clipboard()->text());
        return;
    }
    if (!typed.isNull() && typed.isPrint()) {
        const QString shown = applyCharCase(QString(typed));
        // The base class inserts event->text(), so a character that differs from it has to be
        // inserted here: under ecUpperCase, "a" becomes "A" and takes this path.
        if (shown != event->text()) {
            insert(shown);
            return;
        }
    } else if (typed.isNull() && event->text().size() > 1 && event->text().at(0).isPrint()) {
        pasteText(event->text()); // several characters at once (a compose sequence)
        return;
    }
    QLineEdit::keyPressEvent(event);
}

QString TEdit::applyCharCase(const QString &chars) const
{
    switch (charCase_) {
    case ecUpperCase: return chars.toUpper();
    case ecLowerCase: return chars.toLower();
    case ecNormal: break;
    }
    return chars;
}

// The case is applied after the handler, which therefore sees the characters as they arrived. With
// a handler that nulls digits and ecUpperCase, "a1b2" gives "AB".
QString TEdit::keyPressFiltered(const QString &chars)
{
    if (!OnKeyPress)
        return applyCharCase(chars);
    QString kept;
    for (const QChar c : chars) {
        QChar key = c;
        if (!guardedCall([&] { OnKeyPress(this, key); }))
            return {};
        if (!key.isNull())
            kept.append(key);
    }
    return applyCharCase(kept);
}

void TEdit::pasteText(const QString &chars)
{
    if (isReadOnly())
        return;
    const QString kept = keyPressFiltered(chars);
    // insert deletes the selection even for an empty string, so when nothing is kept it is not
    // called and the selection stays.
    if (!kept.isEmpty())
        insert(kept);
}

// Serves the menu's Recortar; the cut shortcut reaches QLineEdit through acceptKey instead.
void TEdit::cutSelection()
{
    cut();
}

void TEdit::deleteSelection()
{
    // Without a selection del would remove the character after the cursor; the menu enables this
    // only with one.
    del();
}

void TEdit::contextMenuEvent(QContextMenuEvent *event)
{
    QMenu *menu = createContextMenu();
    // popup returns at once, so the menu must outlive this call and deletes itself when closed.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
    event->accept();
}

QMenu *TEdit::createContextMenu()
{
    auto *menu = new QMenu(this);
    const bool editable = !isReadOnly();
    // A masked echo mode counts as no selection, which disables cutting, copying and erasing.
    const bool selected = hasSelectedText() && echoMode() == QLineEdit::Normal;

    QAction *undoAction = menu->addAction(u"&Desfazer"_s, this, [this] { undo(); });
    undoAction->setEnabled(editable && isUndoAvailable());
    menu->addSeparator();
    QAction *cut = menu->addAction(u"Recor&tar"_s, this, [this] { cutSelection(); });
    cut->setEnabled(editable && selected);
    QAction *copyAction = menu->addAction(u"&Copiar"_s, this, [this] { copy(); });
    copyAction->setEnabled(selected);
    QAction *pasteAction = menu->addAction(
        u"C&olar"_s, this, [this] { pasteText(QApplication::clipboard()->text()); });
    pasteAction->setEnabled(editable && !QApplication::clipboard()->text().isEmpty());
    QAction *erase = menu->addAction(u"&Excluir"_s, this, [this] { deleteSelection(); });
    erase->setEnabled(editable && selected);
    menu->addSeparator();
    QAction *all = menu->addAction(u"Selecionar t&udo"_s, this, [this] { selectAll(); });
    all->setEnabled(!text().isEmpty());
    return menu;
}

void TEdit::dropEvent(QDropEvent *event)
{
    if (isReadOnly() || !event->mimeData()->hasText()) {
        QLineEdit::dropEvent(event);
        return;
    }
    // QLineEdit drops the text (moving it when it comes from this edit); it gets only what
    // KeyPress keeps.
    QMimeData kept;
    kept.setText(keyPressFiltered(event->mimeData()->text()));
    QDropEvent filtered(event->position(), event->possibleActions(), &kept, event->buttons(),
                        event->modifiers(), event->type());
    // The new event starts with a default action of its own, so the one already chosen is carried
    // over.
    filtered.setDropAction(event->dropAction());
    QLineEdit::dropEvent(&filtered);
    // The drag's outcome is read from the original event, so the action and acceptance are copied
    // back to it.
    event->setDropAction(filtered.dropAction());
    event->setAccepted(filtered.isAccepted());
}

void TEdit::inputMethodEvent(QInputMethodEvent *event)
{
    // Preedit text still being composed passes unfiltered; OnKeyPress sees it only once committed.
    if (isReadOnly() || event->commitString().isEmpty()) {
        QLineEdit::inputMethodEvent(event);
        return;
    }
    QInputMethodEvent filtered(event->preeditString(), event->attributes());
    // The replacement range is kept, so the filtered text replaces the same characters the input
    // method meant.
    filtered.setCommitString(keyPressFiltered(event->commitString()), event->replacementStart(),
                             event->replacementLength());
    QLineEdit::inputMethodEvent(&filtered);
    event->setAccepted(filtered.isAccepted());
}

void TEdit::mouseReleaseEvent(QMouseEvent *event)
{
    // The middle button pastes the selection where the platform has one, as QLineEdit does, but
    // through KeyPress.
    QClipboard *clipboard = QApplication::clipboard();
    if (event->button() == Qt::MiddleButton && clipboard->supportsSelection() && !isReadOnly() &&
        rect().contains(event->position().toPoint())) {
        // insert would overwrite a selection, so it is cleared first and the text goes in at the
        // cursor.
        deselect();
        pasteText(clipboard->text(QClipboard::Selection));
        event->accept();
        return;
    }
    QLineEdit::mouseReleaseEvent(event);
}
