#pragma once
// The questions the report screen and its designer ask the user: a yes/no(/cancel) question and a
// line of text. By default message boxes and an input dialog over the given window; a test
// replaces them with its own answers.
#include "reportui_export.h"

#include <QMessageBox>
#include <QString>
#include <functional>
#include <optional>

class QWidget;

struct OMV_REPORTUI_EXPORT UserPrompts
{
    // The button chosen among buttons (Escape gives the cancel or the "no" one).
    std::function<QMessageBox::StandardButton(const QString &text,
                                              QMessageBox::StandardButtons buttons)>
        ask;
    // The text typed, or nullopt when the dialog was cancelled.
    std::function<std::optional<QString>(const QString &caption, const QString &prompt,
                                         const QString &text)>
        askText;

    static UserPrompts interactive(QWidget *parent);
    // The line-of-text dialog behind askText: wide enough for its whole title in the title bar.
    static std::optional<QString> askLine(QWidget *parent, const QString &caption,
                                          const QString &prompt, const QString &text);
};
