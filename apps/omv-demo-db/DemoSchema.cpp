/*
 * Reads the SQL schema embedded for an engine and cuts it into single statements, in two lists:
 * those to run before the rows are loaded and those to run after. A marker line in the text
 * separates the two. The splitting is a small character scanner, needed because a semicolon may
 * also stand inside a literal or a comment.
 */
#include "DemoSchema.h"

#include "DemoBuildError.h"

#include <QFile>

using namespace Qt::StringLiterals;

// The schema files live in a static library, whose resources a program only links when they are
// initialised by name; Q_INIT_RESOURCE must stand outside any namespace.
static void initSchemaResource()
{
    Q_INIT_RESOURCE(demo_schema);
}

namespace {

const QString afterLoadMarker = u"-- omv:after-load"_s;

} // namespace

DemoSchema DemoSchema::forEngine(const SqlDialect &dialect)
{
    initSchemaResource();
    QFile file(dialect.schemaResource());
    if (!file.open(QIODevice::ReadOnly))
        throw DemoBuildError(u"esquema embutido não encontrado: %1"_s.arg(file.fileName()));
    return fromText(QString::fromUtf8(file.readAll()));
}

// Without a marker line all statements land in the first list and the second stays empty.
DemoSchema DemoSchema::fromText(const QString &sql)
{
    DemoSchema schema;
    qsizetype marker = -1;
    for (qsizetype from = 0; (marker = sql.indexOf(afterLoadMarker, from)) >= 0;
         from = marker + 1) {
        // Only the marker as a whole line counts, not a mention inside a comment.
        const bool lineStart = marker == 0 || sql.at(marker - 1) == u'\n';
        const qsizetype end = marker + afterLoadMarker.size();
        // The carriage return lets the marker be found in files with CRLF line ends.
        const bool lineEnd = end == sql.size() || sql.at(end) == u'\n' || sql.at(end) == u'\r';
        if (lineStart && lineEnd)
            break;
    }
    if (marker < 0) {
        schema.m_beforeLoad = splitStatements(sql);
    } else {
        schema.m_beforeLoad = splitStatements(QStringView(sql).left(marker));
        // This half still begins with the marker, which the splitter drops as an ordinary line
        // comment.
        schema.m_afterLoad = splitStatements(QStringView(sql).mid(marker));
    }
    return schema;
}

// Returns the statements trimmed, without comments and without the closing semicolon. "SELECT
// 'a;b'; -- x; y" gives the single statement "SELECT 'a;b'".
QStringList DemoSchema::splitStatements(QStringView sql)
{
    QStringList statements;
    QString current;
    enum { Code, SingleQuoted, DoubleQuoted, LineComment, BlockComment } state = Code;

    const auto finish = [&] {
        const QString statement = current.trimmed();
        // Stray semicolons and stretches holding only comments yield no statement.
        if (!statement.isEmpty())
            statements.append(statement);
        current.clear();
    };

    for (qsizetype i = 0; i < sql.size(); ++i) {
        const QChar c = sql.at(i);
        // At the last character this is a null QChar, so the two-character tests simply fail.
        const QChar next = i + 1 < sql.size() ? sql.at(i + 1) : QChar();
        switch (state) {
        case Code:
            if (c == u'-' && next == u'-') {
                state = LineComment;
                ++i;
            } else if (c == u'/' && next == u'*') {
                state = BlockComment;
                ++i;
            } else if (c == u';') {
                finish();
            } else {
                if (c == u'\'')
                    state = SingleQuoted;
                else if (c == u'"')
                    state = DoubleQuoted;
                current.append(c);
            }
            break;
        case SingleQuoted:
        case DoubleQuoted:
            current.append(c);
            // A doubled quote is an escaped one and keeps the literal open.
            if (c == (state == SingleQuoted ? u'\'' : u'"')) {
                if (next == c) {
                    current.append(next);
                    ++i;
                } else {
                    state = Code;
                }
            }
            break;
        case LineComment:
            if (c == u'\n') {
                state = Code;
                // The newline stays, or the words on both sides of the comment would run together.
                current.append(c);
            }
            break;
        case BlockComment:
            if (c == u'*' && next == u'/') {
                state = Code;
                ++i;
                current.append(u' ');
            }
            break;
        }
    }
    // Picks up a last statement that has no semicolon.
    finish();
    return statements;
}
