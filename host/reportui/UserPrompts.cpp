#include "UserPrompts.h"

#include <QFontMetrics>
#include <QInputDialog>
#include <QPointer>
#include <QWidget>

namespace {

// What a title bar needs besides its text: the icon and the window manager's buttons.
constexpr int titleBarExtras = 160;

} // namespace

UserPrompts UserPrompts::interactive(QWidget *parent)
{
    QPointer<QWidget> owner(parent);
    UserPrompts prompts;
    prompts.ask = [owner](const QString &text, QMessageBox::StandardButtons buttons) {
        const QString title = owner ? owner->window()->windowTitle() : QString();
        return QMessageBox::question(owner, title, text, buttons);
    };
    prompts.askText = [owner](const QString &caption, const QString &prompt,
                              const QString &text) -> std::optional<QString> {
        return askLine(owner, caption, prompt, text);
    };
    return prompts;
}

std::optional<QString> UserPrompts::askLine(QWidget *parent, const QString &caption,
                                            const QString &prompt, const QString &text)
{
    QInputDialog dialog(parent);
    dialog.setWindowTitle(caption);
    dialog.setLabelText(prompt);
    dialog.setTextValue(text);
    dialog.setInputMode(QInputDialog::TextInput);
    // Sized by its prompt alone the dialog cuts its own title; title bars are usually bold.
    QFont titleFont = dialog.font();
    titleFont.setBold(true);
    const int titleWidth = QFontMetrics(titleFont).horizontalAdvance(caption) + titleBarExtras;
    const QSize fitted = dialog.sizeHint();
    dialog.resize(qMax(fitted.width(), titleWidth), fitted.height());
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.textValue();
}
