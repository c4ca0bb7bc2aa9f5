#pragma once
// Real codes read from the tests' demo database, so the tests name no value the builder might
// not produce.
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariant>

inline QString demoValue(const QString &sql)
{
    const QString name = QStringLiteral("demo-data-reader");
    QString value;
    {
        QSqlDatabase db = QSqlDatabase::contains(name) ? QSqlDatabase::database(name)
                                                       : QSqlDatabase::addDatabase(
                                                             QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(qEnvironmentVariable("OMV_TEST_DB"));
        if (db.open()) {
            QSqlQuery query(db);
            if (query.exec(sql) && query.next())
                value = query.value(0).toString();
        }
    }
    return value;
}
