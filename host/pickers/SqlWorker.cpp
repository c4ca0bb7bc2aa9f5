#include "SqlWorker.h"

#include <vcl/PostgresSessionSettings.h>
#include <vcl/SqlConnectionSetup.h>
#include <vcl/StandbyFreshness.h>

#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>

using namespace Qt::StringLiterals;

struct SqlWorker::Private
{
    TConnectionParams params;
    std::optional<ReadReplica> replica;
    QString name = u"omv-worker-"_s + QUuid::createUuid().toString(QUuid::WithoutBraces);
    QThread thread;
    QObject *context = nullptr; // lives in thread
    std::atomic<bool> stopping = false;
    QString openError;
    bool opened = false;

    // In the worker thread.
    QSqlDatabase database()
    {
        if (opened)
            return QSqlDatabase::database(name, false);
        opened = true;
        if (replica) {
            QString reason;
            QSqlDatabase db = openOn(replica->params, &reason);
            if (reason.isEmpty())
                reason = standbyRefusal(db);
            if (reason.isEmpty())
                return db;
            db.close();
            db = {};
            QSqlDatabase::removeDatabase(name);
            // Without a limit the standby is the only source: its failure is the search's.
            if (replica->maxLagSeconds == 0) {
                openError = u"A réplica de leitura não está disponível: %1"_s.arg(reason);
                return QSqlDatabase::database(name, false);
            }
        }
        QSqlDatabase db = openOn(params, &openError);
        return db;
    }

    QSqlDatabase openOn(const TConnectionParams &where, QString *error)
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(where.driver, name);
        applyConnectionParams(db, where);
        // The time-outs and the session of the host's connection: a search never waits for ever on
        // a server that stalls, and reads dates in the user's zone.
        db.setConnectOptions(qtDriverOptions(where));
        if (db.open()) {
            if (where.driver == u"QPSQL"_s) {
                *error = setUpPostgresSession(db, where, connectionDescription(where));
                if (!error->isEmpty())
                    db.close();
            }
            if (where.driver == u"QSQLITE"_s) {
                // Long scans in index order read pages all over the file: map it, and keep more
                // of it cached than SQLite's default 2 MB.
                QSqlQuery pragma(db);
                pragma.exec(u"PRAGMA mmap_size = 268435456"_s);
                pragma.exec(u"PRAGMA cache_size = -65536"_s);
            }
        } else {
            *error = withoutPassword(db.lastError().text().trimmed(), where);
            if (error->isEmpty())
                *error = u"erro desconhecido."_s;
        }
        return db;
    }

    // Empty when the open standby may be searched; else why not.
    QString standbyRefusal(QSqlDatabase &db) const
    {
        QSqlQuery query(db);
        if (!query.exec(QString::fromLatin1(StandbyFreshnessQuery)) || !query.next())
            return u"não foi possível ler o atraso da réplica: %1"_s.arg(
                query.lastError().text().trimmed());
        const std::optional<StandbyFreshness> freshness = StandbyFreshness::fromColumns(
            query.value(0).toString(), query.value(1).toString(), query.value(2).toString());
        if (!freshness)
            return u"não foi possível ler o atraso da réplica."_s;
        return freshness->refusal(replica->maxLagSeconds);
    }

    void closeDatabase()
    {
        if (!opened)
            return;
        {
            QSqlDatabase db = QSqlDatabase::database(name, false);
            db.close();
        }
        QSqlDatabase::removeDatabase(name);
        opened = false;
    }
};

SqlWorker::SqlWorker(const TConnectionParams &params, const std::optional<ReadReplica> &replica)
    : d(std::make_unique<Private>())
{
    d->params = params;
    d->replica = replica;
    d->context = new QObject;
    d->context->moveToThread(&d->thread);
    QObject::connect(&d->thread, &QThread::finished, d->context, &QObject::deleteLater);
    d->thread.setObjectName(u"omv-sql-worker"_s);
    d->thread.start();
}

SqlWorker::~SqlWorker()
{
    d->stopping = true;
    Private *p = d.get();
    // Runs after the job in progress; the queued ones skip themselves.
    QMetaObject::invokeMethod(p->context, [p] { p->closeDatabase(); },
                              Qt::BlockingQueuedConnection);
    d->thread.quit();
    d->thread.wait();
}

void SqlWorker::submit(Job job)
{
    Private *p = d.get();
    QMetaObject::invokeMethod(
        p->context,
        [p, job = std::move(job)] {
            if (p->stopping)
                return;
            QSqlDatabase db = p->database();
            job(db, p->openError);
        },
        Qt::QueuedConnection);
}
