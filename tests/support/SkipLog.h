#pragma once
// Writes every skipped test, with the reason it gave, to the file named by OMV_SKIP_LOG (one
// line each: "Suite.Test<TAB>reason"), so that ./omv test can say at the end how many tests were
// skipped and why. Without OMV_SKIP_LOG it does nothing.
#include <QFile>
#include <QString>
#include <gtest/gtest.h>

class SkipLog : public ::testing::EmptyTestEventListener
{
public:
    void OnTestEnd(const ::testing::TestInfo &info) override
    {
        const QString path = qEnvironmentVariable("OMV_SKIP_LOG");
        if (path.isEmpty() || !info.result()->Skipped())
            return;
        QString reason;
        for (int i = 0; i < info.result()->total_part_count(); ++i) {
            const ::testing::TestPartResult &part = info.result()->GetTestPartResult(i);
            if (part.skipped())
                reason = QString::fromUtf8(part.message()).simplified();
        }
        if (reason.isEmpty())
            reason = QStringLiteral("(sem motivo informado)");
        QFile log(path);
        if (log.open(QIODevice::WriteOnly | QIODevice::Append))
            log.write((QString::fromUtf8(info.test_suite_name()) + u'.' +
                       QString::fromUtf8(info.name()) + u'\t' + reason + u'\n')
                          .toUtf8());
    }
};
