#pragma once
// The ways text arrives in an edit in bulk, driven as a user drives them: the paste keys, the
// context menu's paste, a drop, and input-method text.
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDropEvent>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QTest>

enum class Insertion { CtrlV, ShiftInsert, ContextMenu, Drop, InputMethod };

inline const char *insertionName(Insertion how)
{
    switch (how) {
    case Insertion::CtrlV: return "CtrlV";
    case Insertion::ShiftInsert: return "ShiftInsert";
    case Insertion::ContextMenu: return "ContextMenu";
    case Insertion::Drop: return "Drop";
    case Insertion::InputMethod: return "InputMethod";
    }
    return "";
}

// Puts text into edit the way `how` says; the clipboard holds it for the paste ways. Returns
// false when the context menu offered no enabled "Colar".
inline bool insertText(QLineEdit *edit, Insertion how, const QString &text)
{
    QApplication::clipboard()->setText(text);
    const QPoint middle = edit->rect().center();
    switch (how) {
    case Insertion::CtrlV:
        QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
        return true;
    case Insertion::ShiftInsert:
        QTest::keyClick(edit, Qt::Key_Insert, Qt::ShiftModifier);
        return true;
    case Insertion::ContextMenu: {
        QContextMenuEvent event(QContextMenuEvent::Mouse, middle, edit->mapToGlobal(middle));
        QApplication::sendEvent(edit, &event);
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        if (!menu)
            return false;
        QAction *paste = nullptr;
        for (QAction *action : menu->actions()) {
            if (action->text().remove(u'&') == QStringLiteral("Colar"))
                paste = action;
        }
        const bool usable = paste && paste->isEnabled();
        if (usable)
            paste->trigger();
        menu->close();
        return usable;
    }
    case Insertion::Drop: {
        QMimeData data;
        data.setText(text);
        // A drop lands only where the drag entered and moved.
        QDragEnterEvent enter(middle, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(edit, &enter);
        QDragMoveEvent move(middle, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(edit, &move);
        QDropEvent drop(QPointF(middle), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(edit, &drop);
        return true;
    }
    case Insertion::InputMethod: {
        QInputMethodEvent event;
        event.setCommitString(text);
        QApplication::sendEvent(edit, &event);
        return true;
    }
    }
    return false;
}
