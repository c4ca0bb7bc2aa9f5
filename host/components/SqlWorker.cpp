#include "SqlWorker.h"

#include <vcl/SqlConnectionSetup.h>

#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>

using namespace Qt::StringLiterals;

struct SqlWorker::Private
{
    TConnectionParams params;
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
        QSqlDatabase db = QSqlDatabase::addDatabase(params.driver, name);
        applyConnectionParams(db, params);
        // The time-outs and the session of the host's connection: a search never waits for ever on
        // a server that stalls, and reads dates in the user's zone.
        db.setConnectOptions(qtDriverOptions(params));
        if (db.open()) {
            if (params.driver == u"QPSQL"_s) {
                openError = setUpPostgresSession(db, params, connectionDescription(params));
                if (!openError.isEmpty())
                    db.close();
            }
            if (params.driver == u"QSQLITE"_s) {
                // Long scans in index order read pages all over the file: map it, and keep more
                // of it cached than SQLite's default 2 MB.
                QSqlQuery pragma(db);
                pragma.exec(u"PRAGMA mmap_size = 268435456"_s);
                pragma.exec(u"PRAGMA cache_size = -65536"_s);
            }
        } else {
            openError = db.lastError().text().trimmed();
            if (!params.password.isEmpty())
                openError.replace(params.password, u"***"_s);
            if (openError.isEmpty())
                openError = u"erro desconhecido."_s;
        }
        return db;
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

SqlWorker::SqlWorker(const TConnectionParams &params) : d(std::make_unique<Private>())
{
    d->params = params;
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
