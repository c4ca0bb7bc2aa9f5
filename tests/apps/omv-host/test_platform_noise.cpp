// The host's message filter: the off-screen platform's size-hint message is dropped, every other
// message reaches the handler that was there before, with its kind and text.
#include "PlatformNoiseFilter.h"

#include <QList>
#include <QString>
#include <QtGlobal>
#include <gtest/gtest.h>

#include <utility>

using namespace Qt::StringLiterals;

namespace {

QList<std::pair<QtMsgType, QString>> received;

void record(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    received.append({type, message});
}

} // namespace

TEST(PlatformNoiseFilter, DropsTheSizeHintMessageAndPassesEveryOtherOn)
{
    received.clear();
    const QtMessageHandler original = qInstallMessageHandler(record);
    PlatformNoiseFilter::install();
    qWarning("This plugin does not support propagateSizeHints()");
    qWarning("This plugin does not support propagateSizeHints() on this window");
    qWarning("QSqlDatabase: QPSQL driver not loaded");
    qInfo("This plugin does not support propagateSizeHints()");
    qInstallMessageHandler(original);

    const QList<std::pair<QtMsgType, QString>> expected{
        {QtWarningMsg, u"This plugin does not support propagateSizeHints() on this window"_s},
        {QtWarningMsg, u"QSqlDatabase: QPSQL driver not loaded"_s},
        {QtInfoMsg, u"This plugin does not support propagateSizeHints()"_s}};
    EXPECT_EQ(received, expected);
}
