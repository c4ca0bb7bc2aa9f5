#pragma once
// Colours a report statement in an editor: keywords, :NAME parameters, quoted texts, numbers and
// comments (a "--" comment to the end of its line, a block comment within one line).
#include "reportui_export.h"

#include <QRegularExpression>
#include <QSyntaxHighlighter>
#include <QTextCharFormat>

class OMV_REPORTUI_EXPORT ReportSqlHighlighter : public QSyntaxHighlighter
{
    Q_OBJECT
public:
    explicit ReportSqlHighlighter(QTextDocument *document);

    enum class Role { Keyword, Parameter, Text, Number, Comment };
    QTextCharFormat formatOf(Role role) const;

protected:
    void highlightBlock(const QString &text) override;

private:
    struct Rule
    {
        QRegularExpression pattern;
        Role role;
    };
    QList<Rule> rules_;
};
