/*
 * Prepares the statements in order on one connection and stops at the first one refused, turning
 * the driver's message into a query index, a line and a text for the user. The line comes from the
 * mark in the message, or else from searching the statement for the word the message names. When
 * the connection fails, only the message is filled in.
 */
#include "ReportStatementCheck.h"

#include "ReportConnection.h"
#include "ReportRowCursor.h"

#include <QRegularExpression>

using namespace Qt::StringLiterals;

int lineOfDriverError(const QString &statement, const QString &message)
{
    // PostgreSQL: "LINE 3: ...", or "LINHA 3: ..." from a server that answers in Portuguese.
    static const QRegularExpression lineMark(u"\\b(?:LINE|LINHA) (\\d+):"_s);
    if (const auto m = lineMark.match(message); m.hasMatch())
        return m.captured(1).toInt();
    // SQLite: near "FORM": syntax error / no such column: P.X / no such table: X;
    // PostgreSQL without a line: column "x" does not exist / relation "x" does not exist.
    static const QRegularExpression token(
        u"near \"([^\"]+)\"|no such (?:column|table|function): ([^\\s,]+)|"
        u"(?:column|relation|function) \"([^\"]+)\" does not exist"_s);
    const auto m = token.match(message);
    if (!m.hasMatch())
        return 0;
    // One alternative of the pattern matches at a time, so the other two captures are empty.
    QString word = m.captured(1);
    if (word.isEmpty())
        word = m.captured(2);
    if (word.isEmpty())
        word = m.captured(3);
    // The word has to stand alone: "ID" is not found inside "IDADE". Escaping keeps the dot of
    // "P.X" literal.
    const QRegularExpression place(u"(?<![A-Za-z0-9_])"_s + QRegularExpression::escape(word) +
                                       u"(?![A-Za-z0-9_])"_s,
                                   QRegularExpression::CaseInsensitiveOption);
    const auto at = place.match(statement);
    if (!at.hasMatch())
        return 0;
    // Line breaks before the word, plus one: for "X" in "SELECT A\nFROM X" that is 1 + 1 = 2.
    return int(statement.left(at.capturedStart()).count(u'\n')) + 1;
}

ReportStatementProblem checkReportStatements(const ReportDefinition &definition,
                                             const TConnectionParams &database)
{
    ReportStatementProblem problem;
    ReportConnection connection(database);
    if (!connection.open(&problem.message) || !connection.begin(&problem.message))
        return problem;
    for (int i = 0; i < definition.queries.size(); ++i) {
        // The line is counted in this driver's own statement, the same text that was prepared.
        const QString statement = definition.queries.at(i).statementFor(connection.driver());
        const QString text = checkReportStatement(connection, statement);
        if (text.isEmpty())
            continue;
        problem.query = i;
        problem.line = lineOfDriverError(statement, text);
        problem.message = problem.line > 0
                              ? u"Consulta \"%1\", linha %2: %3"_s.arg(definition.queries.at(i).name)
                                    .arg(problem.line)
                                    .arg(text.trimmed())
                              : u"Consulta \"%1\": %2"_s.arg(definition.queries.at(i).name,
                                                              text.trimmed());
        break;
    }
    // Reached with or without a problem, so the transaction begun above is ended either way.
    connection.end();
    return problem;
}
