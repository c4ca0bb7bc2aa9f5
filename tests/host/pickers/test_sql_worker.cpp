// The dialogs' worker connection to PostgreSQL gets the session of the host's connection: the
// user's time zone and the statement time-out of the settings.
#include <pickers/SqlWorker.h>
#include <support/ScratchDatabases.h>
#include <support/ServerRequirement.h>
#include <vcl/PostgresSessionSettings.h>

#include <QMutex>
#include <QSqlQuery>
#include <QTest>
#include <ctime>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

TEST(SqlWorkerOverPostgres, ItsConnectionHasTheHostsTimeZoneAndStatementTimeOut)
{
    QString whyNot;
    const auto server = scratch::postgresFromEnvironment(&whyNot);
    if (!server)
        OMV_SKIP_OR_FAIL(whyNot);
    // A zone other than the server's (UTC), so that a session left in the server's shows.
    const QByteArray oldZone = qgetenv("TZ");
    qputenv("TZ", "America/Sao_Paulo");
    tzset();
    TConnectionParams params = *server;
    params.statementTimeout = 3;

    QMutex mutex;
    QStringList settings;
    QString error;
    bool done = false;
    {
        SqlWorker worker(params);
        worker.submit([&](QSqlDatabase &db, const QString &openError) {
            QStringList read;
            QSqlQuery query(db);
            if (openError.isEmpty() &&
                query.exec(u"SELECT current_setting('TimeZone'), "
                           u"current_setting('statement_timeout')"_s) &&
                query.next())
                read = {query.value(0).toString(), query.value(1).toString()};
            const QMutexLocker lock(&mutex);
            settings = read;
            error = openError;
            done = true;
        });
        EXPECT_TRUE(QTest::qWaitFor([&] {
            const QMutexLocker lock(&mutex);
            return done;
        }));
    }
    qputenv("TZ", oldZone);
    tzset();
    EXPECT_EQ(error.toStdString(), "");
    EXPECT_EQ(settings.join(u" | "_s).toStdString(), "America/Sao_Paulo | 3s");
}
