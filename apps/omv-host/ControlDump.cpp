/*
 * Turns a live widget tree into JSON in one recursive walk that reads state and changes none.
 * isControl decides which widgets get an entry, and controlName maps the others to the control
 * they belong to, so parents, focus and tab order use the same names as the entries. write() is
 * the outer layer: it captures, writes to a pending file and commits only after the bytes have
 * gone out.
 */
#include "ControlDump.h"

#include <reports/PendingOutputFile.h>

#include <vcl/TComboBox.h>
#include <vcl/TControl.h>
#include <vcl/TEdit.h>
#include <vcl/TMaskEdit.h>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QFile>

using namespace Qt::StringLiterals;

namespace {

// Qt names its own helper widgets this way, for example qt_scrollarea_viewport.
bool isInternal(const QWidget *widget)
{
    return widget->objectName().startsWith(u"qt_"_s);
}

bool isControl(const QWidget *widget)
{
    // A TControl counts even when it has no name; other widgets need one, and it must not be
    // internal.
    return dynamic_cast<const TControl *>(widget) ||
           (!widget->objectName().isEmpty() && !isInternal(widget));
}

// The name a widget is known by in the dump: its own, or that of the control it is part of.
QString controlName(const QWidget *widget, const QWidget *screen)
{
    // Climbs until something qualifies: a nameless editor inside a control named edtQtd is
    // reported as edtQtd.
    for (const QWidget *w = widget; w && w != screen; w = w->parentWidget()) {
        if (isControl(w))
            return w->objectName();
    }
    // Nothing below the screen qualified, so this name may be empty or an internal one.
    return widget->objectName();
}

QJsonObject geometry(const QWidget *widget)
{
    // Relative to the direct parent widget, which can be an unlisted container and so differ from
    // the control given under "parent".
    const QRect r = widget->geometry();
    return {{u"x"_s, r.x()}, {u"y"_s, r.y()}, {u"width"_s, r.width()}, {u"height"_s, r.height()}};
}

void addContent(QJsonObject &json, const QWidget *widget)
{
    // The first match ends the chain, so specific types come before general ones; a mask edit
    // caught by a later branch would lose editText and editMask.
    if (const auto *mask = dynamic_cast<const TMaskEdit *>(widget)) {
        json.insert(u"text"_s, mask->Text());
        json.insert(u"editText"_s, mask->EditText());
        json.insert(u"editMask"_s, mask->EditMask());
    } else if (const auto *edit = dynamic_cast<const TEdit *>(widget)) {
        json.insert(u"text"_s, edit->Text());
    } else if (const auto *line = qobject_cast<const QLineEdit *>(widget)) {
        json.insert(u"text"_s, line->text());
    } else if (const auto *combo = qobject_cast<const QComboBox *>(widget)) {
        json.insert(u"text"_s, combo->currentText());
        // The index is -1 while nothing is selected.
        json.insert(u"itemIndex"_s, combo->currentIndex());
    } else if (const auto *label = qobject_cast<const QLabel *>(widget)) {
        json.insert(u"caption"_s, label->text());
    } else if (const auto *button = qobject_cast<const QAbstractButton *>(widget)) {
        json.insert(u"caption"_s, button->text());
    } else if (const auto *box = qobject_cast<const QGroupBox *>(widget)) {
        json.insert(u"caption"_s, box->title());
    }
    // Kept apart from the chain because a button has already used its branch there for the
    // caption. A button that cannot be checked gets no "checked" key at all, rather than false.
    if (const auto *button = qobject_cast<const QAbstractButton *>(widget);
        button && button->isCheckable())
        json.insert(u"checked"_s, button->isChecked());
}

QJsonObject describe(const QWidget *widget, const QWidget *screen)
{
    const auto *control = dynamic_cast<const TControl *>(widget);
    QJsonObject json;
    json.insert(u"name"_s, widget->objectName());
    json.insert(u"class"_s, QString::fromLatin1(widget->metaObject()->className()));
    const QWidget *parent = widget->parentWidget();
    // Containers that are not listed are skipped: an edit in a nameless panel inside grbFiltro has
    // grbFiltro as its parent.
    json.insert(u"parent"_s,
                parent && parent != screen ? controlName(parent, screen) : screen->objectName());
    addContent(json, widget);
    json.insert(u"geometry"_s, geometry(widget));
    // WA_ForceDisabled marks a widget disabled by itself and not through its parent. An edit in a
    // disabled group box therefore has "enabled" true and "enabledInEffect" false.
    json.insert(u"enabled"_s,
                control ? control->Enabled() : !widget->testAttribute(Qt::WA_ForceDisabled));
    json.insert(u"enabledInEffect"_s, widget->isEnabled());
    // isHidden tells the widget's own state, while isVisible also needs its ancestors shown; under
    // a hidden panel the two can be true and false.
    json.insert(u"visible"_s, !widget->isHidden());
    json.insert(u"visibleInEffect"_s, widget->isVisible());
    json.insert(u"tag"_s, control ? control->Tag() : 0);
    json.insert(u"focused"_s, control ? control->Focused() : QApplication::focusWidget() == widget);
    return json;
}

void collect(const QWidget *widget, const QWidget *screen, QJsonArray &controls)
{
    for (const QObject *child : widget->children()) {
        const auto *w = qobject_cast<const QWidget *>(child);
        if (!w)
            continue;
        // Appending before descending puts parents ahead of children. The descent happens for
        // unlisted widgets too, or the controls inside them would be lost.
        if (isControl(w))
            controls.append(describe(w, screen));
        collect(w, screen, controls);
    }
}

} // namespace

QStringList ControlDump::tabOrder(const QWidget *screen)
{
    QStringList names;
    if (!screen)
        return names;
    // The focus chain, as Tab walks it: widgets that take Tab focus, are shown within the screen,
    // are enabled, and stand for themselves (no focus proxy).
    for (const QWidget *w = screen->nextInFocusChain(); w && w != screen;
         w = w->nextInFocusChain()) {
        // The chain is a ring through the whole window, so it can pass widgets outside the screen;
        // the loop ends when it comes back to the screen.
        if (!screen->isAncestorOf(w))
            continue;
        // StrongFocus contains the Tab bit and passes, ClickFocus does not. isVisibleTo judges as
        // if the screen were shown, so a hidden screen does not empty the list by that alone.
        if ((w->focusPolicy() & Qt::TabFocus) != Qt::TabFocus || !w->isVisibleTo(screen) ||
            !w->isEnabled() || w->focusProxy())
            continue;
        const QString name = controlName(w, screen);
        // Neighbouring parts of one control merge into one stop: A, A, B, A becomes A, B, A.
        if (names.isEmpty() || names.last() != name)
            names.append(name);
    }
    return names;
}

QJsonObject ControlDump::capture(const QWidget *screen)
{
    QJsonObject dump;
    QJsonArray controls;
    // All four keys are present here too, so a reader of the JSON meets the same shape.
    if (!screen) {
        dump.insert(u"screen"_s, QJsonValue::Null);
        dump.insert(u"focusedControl"_s, QJsonValue::Null);
        dump.insert(u"controls"_s, controls);
        dump.insert(u"tabOrder"_s, QJsonArray());
        return dump;
    }
    QString caption = screen->windowTitle();
    dump.insert(u"screen"_s,
                QJsonObject{{u"name"_s, screen->objectName()},
                            {u"class"_s, QString::fromLatin1(screen->metaObject()->className())},
                            {u"caption"_s, caption},
                            {u"active"_s, screen->isActiveWindow()}});
    // This is the widget that has or would regain focus within the window, so it can be named even
    // while the window is inactive and no entry is "focused".
    const QWidget *focused = screen->focusWidget();
    dump.insert(u"focusedControl"_s, focused && focused != screen
                                         ? QJsonValue(controlName(focused, screen))
                                         : QJsonValue(QJsonValue::Null));
    collect(screen, screen, controls);
    dump.insert(u"controls"_s, controls);
    dump.insert(u"tabOrder"_s, QJsonArray::fromStringList(tabOrder(screen)));
    return dump;
}

QString ControlDump::write(const QWidget *screen, const QString &file, const OutputPathRule &rule)
{
    PendingOutputFile pending;
    QString error;
    if (!pending.create(file, rule, &error))
        return error;
    QFile out(pending.writePath());
    const QByteArray json = QJsonDocument(capture(screen)).toJson(QJsonDocument::Indented);
    // Evaluated left to right, so nothing is written unless the open worked. QFile buffers, so a
    // full disk may show only at flush().
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(json) != json.size() ||
        !out.flush())
        return pending.describeFailure(u"Não foi possível gravar '%1'."_s.arg(file));
    // Closed before the commit, so no open handle remains on the file when it is committed.
    out.close();
    if (!pending.commit(&error))
        return error;
    return {};
}
