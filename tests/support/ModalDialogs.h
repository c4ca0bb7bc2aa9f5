#pragma once
// Driving modal picker dialogs from a test: the body runs once the dialog is open and visible
// (the code under test is then blocked in exec()), and waits for what the dialog reaches
// asynchronously (rows read by its workers, counts, marks).
#include <pickers/PickerDialog.h>

#include <QApplication>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <functional>

// Waits (processing events) for a value or a condition; then checks it.
#define EXPECT_EVENTUALLY_EQ(actual, expected)                                                     \
    do {                                                                                           \
        (void)QTest::qWaitFor([&] { return (actual) == (expected); }, 10000);                      \
        EXPECT_EQ((actual).toStdString(), (expected).toStdString());                               \
    } while (false)
#define EXPECT_EVENTUALLY(condition)                                                               \
    do {                                                                                           \
        (void)QTest::qWaitFor([&] { return bool(condition); }, 10000);                             \
        EXPECT_TRUE(condition);                                                                    \
    } while (false)

// Runs body on the modal picker dialog once it is open. Delete the timer returned (it is null
// once it has fired) to stop waiting for a dialog that is not to open.
inline QPointer<QTimer> whenDialogOpens(std::function<void(PickerDialog *)> body)
{
    auto *poll = new QTimer(QCoreApplication::instance()); // never outlives the application
    poll->setInterval(5);
    QObject::connect(poll, &QTimer::timeout, poll, [poll, body] {
        auto *dialog = qobject_cast<PickerDialog *>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible())
            return;
        poll->stop();
        poll->deleteLater();
        body(dialog);
    });
    poll->start();
    return poll;
}
