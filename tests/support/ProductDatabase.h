#pragma once
// A real product table for the query tests, on SQLite (a file in a temporary folder) or on a
// PostgreSQL database of its own: 1,000 products "P0000".."P0999" whose tree codes come in groups
// of three ("100000" for P0000..P0002, ...), levels 1 to 3 in turn, plus one product "X0001" whose
// name holds SQL-looking text.
#include "support/Engine.h"
#include "support/ScratchDatabases.h"

#include <vcl/TConnectionParams.h>

#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>


inline const QString trickyName()
{
    return QStringLiteral("O'Brien; DROP TABLE PRODUTO --");
}

class ProductDatabase
{
public:
    // Empty when the database is ready; otherwise why not (skip when skipReason is set).
    QString setUp(Engine engine)
    {
        if (engine == Engine::Sqlite) {
            if (!dir_.isValid())
                return QStringLiteral("no temporary folder");
            params.driver = QStringLiteral("QSQLITE");
            params.databaseName = dir_.filePath(QStringLiteral("produtos.sqlite"));
        } else {
            QString whyNot;
            const auto server = scratch::postgresFromEnvironment(&whyNot);
            if (!server) {
                skipReason = whyNot;
                return whyNot;
            }
            postgres_ = std::make_unique<scratch::PostgresDatabase>(*server);
            if (!postgres_->error().isEmpty())
                return postgres_->error();
            params = postgres_->params();
        }
        QStringList statements{
            QStringLiteral("CREATE TABLE PRODUTO (CDPRODUTO VARCHAR(10) NOT NULL PRIMARY KEY, "
                           "CDARVPROD VARCHAR(10) NOT NULL, NMPRODUTO VARCHAR(50) NOT NULL, "
                           "CDNVPRODUTO CHAR(1) NOT NULL)")};
        QStringList values;
        for (int i = 0; i < 1000; ++i) {
            values.append(QStringLiteral("('P%1', '%2', 'Produto %3', '%4')")
                              .arg(i, 4, 10, QChar(u'0'))
                              .arg(100000 + i / 3)
                              .arg(i)
                              .arg(i % 3 + 1));
        }
        statements.append(QStringLiteral("INSERT INTO PRODUTO VALUES ") + values.join(u','));
        statements.append(QStringLiteral("INSERT INTO PRODUTO VALUES ('X0001', '999999', "
                                         "'O''Brien; DROP TABLE PRODUTO --', '1')"));
        return scratch::execute(params, statements);
    }

    TConnectionParams params;
    QString skipReason;

private:
    QTemporaryDir dir_;
    std::unique_ptr<scratch::PostgresDatabase> postgres_;
};
