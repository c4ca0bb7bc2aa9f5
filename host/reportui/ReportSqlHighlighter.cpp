/*
 * Colours SQL text one block at a time, as QSyntaxHighlighter calls highlightBlock for changed
 * blocks. The constructor builds an ordered list pairing patterns with roles, and each pass runs
 * the whole list, taking colours from formatOf. No block state is kept, so a construct left open
 * on one line does not colour the next.
 */
#include "ReportSqlHighlighter.h"

#include <QFont>

using namespace Qt::StringLiterals;

// The parameter pattern's lookbehind rejects a colon after a colon or word character: in "x::date"
// neither colon starts a parameter. A doubled quote stays inside its text, so 'it''s' is one
// match, and an unclosed quote runs to the block's end.
ReportSqlHighlighter::ReportSqlHighlighter(QTextDocument *document) : QSyntaxHighlighter(document)
{
    const auto ci = QRegularExpression::CaseInsensitiveOption;
    // Later rules win where they overlap: a keyword inside a text or a comment is not one.
    rules_ = {
        {QRegularExpression(
             u"\\b(SELECT|FROM|WHERE|AND|OR|NOT|IN|IS|NULL|LIKE|BETWEEN|EXISTS|JOIN|LEFT|RIGHT|"
             u"INNER|OUTER|ON|AS|GROUP|ORDER|BY|HAVING|UNION|ALL|DISTINCT|CASE|WHEN|THEN|ELSE|"
             u"END|ASC|DESC|LIMIT|OFFSET|WITH|COUNT|SUM|AVG|MIN|MAX|COALESCE|CAST)\\b"_s,
             ci),
         Role::Keyword},
        {QRegularExpression(u"\\b\\d+(\\.\\d+)?\\b"_s), Role::Number},
        {QRegularExpression(u"(?<![:\\w]):[A-Za-z_][A-Za-z0-9_]*"_s), Role::Parameter},
        {QRegularExpression(u"'(?:[^']|'')*'?"_s), Role::Text},
        {QRegularExpression(u"--[^\\n]*|/\\*.*?(\\*/|$)"_s), Role::Comment},
    };
}

QTextCharFormat ReportSqlHighlighter::formatOf(Role role) const
{
    QTextCharFormat format;
    switch (role) {
    case Role::Keyword:
        format.setForeground(QColor(0x00, 0x00, 0xa0));
        format.setFontWeight(QFont::Bold);
        break;
    case Role::Parameter:
        format.setForeground(QColor(0x80, 0x00, 0x80));
        format.setFontWeight(QFont::Bold);
        break;
    case Role::Text:
        format.setForeground(QColor(0xa0, 0x20, 0x00));
        break;
    case Role::Number:
        format.setForeground(QColor(0x00, 0x70, 0x70));
        break;
    case Role::Comment:
        format.setForeground(QColor(0x60, 0x80, 0x60));
        format.setFontItalic(true);
        break;
    }
    return format;
}

void ReportSqlHighlighter::highlightBlock(const QString &text)
{
    for (const Rule &rule : rules_) {
        const QTextCharFormat format = formatOf(rule.role);
        for (auto it = rule.pattern.globalMatch(text); it.hasNext();) {
            const auto m = it.next();
            // setFormat replaces the earlier format instead of merging, so a keyword inside a
            // comment loses its bold too.
            setFormat(int(m.capturedStart()), int(m.capturedLength()), format);
        }
    }
}
