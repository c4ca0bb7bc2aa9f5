#pragma once
// The demo schema of one engine, read from its embedded file and split into the statements that
// run before the data load (tables) and after it (indexes, foreign keys): the line
// "-- omv:after-load" divides them.

#include "SqlDialect.h"

#include <QString>
#include <QStringList>

class DemoSchema
{
public:
    // The schema embedded in the program for the engine. Throws DemoBuildError if it is missing.
    static DemoSchema forEngine(const SqlDialect &dialect);
    static DemoSchema fromText(const QString &sql);

    // The statements of a script, comments removed; a ';' inside quotes does not end one.
    static QStringList splitStatements(QStringView sql);

    const QStringList &beforeLoad() const { return m_beforeLoad; }
    const QStringList &afterLoad() const { return m_afterLoad; }

private:
    QStringList m_beforeLoad;
    QStringList m_afterLoad;
};
