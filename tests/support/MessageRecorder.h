#pragma once
// Records what the application shows instead of opening message boxes, with the widget that had
// the focus at that moment (validators must move the focus before or after their message).
#include <vcl/TApplication.h>

#include <QApplication>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <vector>

struct ShownMessage
{
    TMsgKind kind;
    QString text;
    QString focusedAtShow; // objectName of the focused widget of the active form when shown
};

class MessageRecorder
{
public:
    MessageRecorder()
    {
        previous_ = Application()->SetMessagePresenter([this](TMsgKind kind, const QString &text) {
            QWidget *focused = QApplication::focusWidget();
            messages.push_back({kind, text, focused ? focused->objectName() : QString()});
        });
    }
    ~MessageRecorder() { Application()->SetMessagePresenter(previous_); }
    MessageRecorder(const MessageRecorder &) = delete;
    MessageRecorder &operator=(const MessageRecorder &) = delete;

    QString lastText() const { return messages.empty() ? QString() : messages.back().text; }
    void clear() { messages.clear(); }

    std::vector<ShownMessage> messages;

private:
    MessagePresenter previous_;
};
