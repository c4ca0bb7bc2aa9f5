#pragma once
// Helpers for the demo database tests: running the real omv-demo-db binary, opening what it
// built, and a content checksum that is the same on every engine for the same data.

#include <QSqlDatabase>
#include <QString>
#include <QStringList>

#include <utility>

namespace demodb {

struct RunResult
{
    int exitCode = -1;
    QString out;
    QString err;
};

// The built omv-demo-db.
QString builderPath();

// Runs the built omv-demo-db with the arguments; extraEnv adds NAME=VALUE entries.
RunResult runBuilder(const QStringList &arguments,
                     const QList<std::pair<QString, QString>> &extraEnv = {});

// An open connection that removes itself when it goes out of scope.
class Connection
{
public:
    // A SQLite file.
    explicit Connection(const QString &sqliteFile);
    // A PostgreSQL database.
    Connection(const QString &host, int port, const QString &database, const QString &user,
               const QString &password);
    ~Connection();
    Connection(const Connection &) = delete;
    Connection &operator=(const Connection &) = delete;

    QSqlDatabase &db() { return m_db; }
    bool isOpen() const { return m_db.isOpen(); }
    QString error() const;

private:
    QString m_name;
    QSqlDatabase m_db;
};

// SHA-256 over every row of every demo table, in key order, values written in one canonical
// form per column kind (dates as yyyy-MM-dd, decimals with their scale, NULL as \N).
QString contentChecksum(QSqlDatabase &db, const QStringList &tables = {});

// Runs a query with positional values and returns the first column of the first row.
QVariant scalar(QSqlDatabase &db, const QString &sql, const QVariantList &values = {});

// Check digits, written apart from the generator's code so that a fault there shows.
bool validCpf(const QString &digits);
bool validCnpj(const QString &digits);

} // namespace demodb
