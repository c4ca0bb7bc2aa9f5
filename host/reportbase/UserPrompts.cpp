/*
 * Supplies the prompt callbacks as modal Qt dialogs that share one guarded parent pointer.
 */
#include "UserPrompts.h"

#include <QInputDialog>
#include <QPointer>
#include <QWidget>

UserPrompts UserPrompts::interactive(QWidget *parent)
{
    // If the widget is destroyed before a callback runs, this reads null and the dialog opens
    // without a parent.
    QPointer<QWidget> owner(parent);
    UserPrompts prompts;
    prompts.ask = [owner](const QString &text, QMessageBox::StandardButtons buttons) {
        const QString title = owner ? owner->window()->windowTitle() : QString();
        return QMessageBox::question(owner, title, text, buttons);
    };
    prompts.askText = [owner](const QString &caption, const QString &prompt,
                              const QString &text) -> std::optional<QString> {
        bool ok = false;
        const QString typed =
            QInputDialog::getText(owner, caption, prompt, QLineEdit::Normal, text, &ok);
        // Cancelling yields nullopt, whereas accepting an empty field yields an empty string.
        if (!ok)
            return std::nullopt;
        return typed;
    };
    return prompts;
}
