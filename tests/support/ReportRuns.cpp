/*
 * Gives the report tests one shared set of demo databases and reads files back through outside
 * programs. The databases object is made during static initialisation and handed to GoogleTest;
 * databaseFor() turns its state into a connection, a skip reason or a recorded failure.
 */
#include "support/ReportRuns.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace reporttest {

DemoDatabases &demo()
{
    static DemoDatabases *databases = [] {
        auto *d = new DemoDatabases(300, 400);
        ::testing::AddGlobalTestEnvironment(d); // gtest owns it from here
        return d;
    }();
    return *databases;
}

namespace {
// Runs demo() before main, because GoogleTest sets up only the environments added before
// RUN_ALL_TESTS.
const int registered = (demo(), 0);
}

std::optional<TConnectionParams> databaseFor(Engine engine, QString *skip)
{
    DemoDatabases &d = demo();
    d.build();
    if (engine == Engine::Sqlite) {
        // EXPECT does not leave the function: it marks the test failed, and the return below
        // leaves *skip untouched.
        EXPECT_TRUE(d.sqliteError.isEmpty()) << d.sqliteError.toStdString();
        if (!d.sqliteError.isEmpty())
            return std::nullopt;
        return d.sqlite;
    }
    if (!d.postgresSkip.isEmpty()) {
        *skip = d.postgresSkip;
        return std::nullopt;
    }
    EXPECT_TRUE(d.postgresError.isEmpty()) << d.postgresError.toStdString();
    if (!d.postgresError.isEmpty())
        return std::nullopt;
    return d.postgres;
}

QString runReader(const QString &program, const QStringList &arguments, bool *ok)
{
    QProcess process;
    process.start(program, arguments);
    *ok = process.waitForFinished(120'000) && process.exitStatus() == QProcess::NormalExit &&
          process.exitCode() == 0;
    if (!*ok)
        ADD_FAILURE() << program.toStdString() << " failed: "
                      << process.readAllStandardError().toStdString();
    return QString::fromUtf8(process.readAllStandardOutput());
}

QList<QStringList> readCsv(const QString &path)
{
    bool ok = false;
    // The path travels as an argument and needs no quoting in the script; JSON keeps cells with
    // semicolons or line breaks intact.
    const QString json = runReader(
        u"/usr/bin/python3"_s,
        {u"-c"_s, u"import csv, json, sys\n"
                  u"with open(sys.argv[1], encoding='utf-8-sig', newline='') as f:\n"
                  u"    print(json.dumps(list(csv.reader(f, delimiter=';'))))\n"_s,
         path},
        &ok);
    // A reader that fails without output gives an empty list, as an empty file does, but
    // runReader() has recorded the failure.
    QList<QStringList> rows;
    for (const QJsonValue &row : QJsonDocument::fromJson(json.toUtf8()).array()) {
        QStringList cells;
        for (const QJsonValue &cell : row.toArray())
            cells.append(cell.toString());
        rows.append(cells);
    }
    return rows;
}

} // namespace reporttest
