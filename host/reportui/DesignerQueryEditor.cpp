/*
 * Edits the statements of the definition's queries and the types of their parameters. Typing
 * starts a timer, and commitSqlTo writes the text to the document when it runs out, when commitSql
 * is called or when another query is chosen. refresh and refreshParameters carry the document's
 * state back into the widgets. refreshing_ marks that direction, so that filling the widgets is
 * not taken for user input, and shownQuery_ remembers which query the typed text belongs to.
 */
#include "DesignerQueryEditor.h"

#include <reports/ReportDesignerDocument.h>
#include "ReportSqlHighlighter.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QJsonArray>
#include <QJsonObject>
#include <QPlainTextEdit>
#include <QScopedValueRollback>
#include <QTableWidget>
#include <QTextBlock>
#include <QTimer>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// The parameter types offered; the empty one leaves the type to the value given.
const QStringList parameterTypes{u""_s,     u"string"_s,   u"integer"_s, u"float"_s,
                                 u"date"_s, u"datetime"_s, u"boolean"_s};

} // namespace

DesignerQueryEditor::DesignerQueryEditor(ReportDesignerDocument &document, QWidget *parent)
    : QGroupBox(u"Consulta"_s, parent), document_(document)
{
    auto *layout = new QHBoxLayout(this);
    auto *left = new QVBoxLayout;
    query_ = new QComboBox(this);
    query_->setObjectName(u"cbbConsulta"_s);
    sqlEdit_ = new QPlainTextEdit(this);
    sqlEdit_->setObjectName(u"memSql"_s);
    QFont mono(u"DejaVu Sans Mono"_s);
    mono.setStyleHint(QFont::Monospace);
    sqlEdit_->setFont(mono);
    sqlEdit_->setLineWrapMode(QPlainTextEdit::NoWrap);
    // Tab moves on to the next widget instead of typing a tab into the statement.
    sqlEdit_->setTabChangesFocus(true);
    new ReportSqlHighlighter(sqlEdit_->document());
    left->addWidget(query_);
    left->addWidget(sqlEdit_, 1);
    layout->addLayout(left, 3);

    parameters_ = new QTableWidget(0, 2, this);
    parameters_->setObjectName(u"grdParametros"_s);
    parameters_->setHorizontalHeaderLabels({u"Parâmetro"_s, u"Tipo"_s});
    parameters_->horizontalHeader()->setStretchLastSection(true);
    parameters_->verticalHeader()->hide();
    layout->addWidget(parameters_, 1);

    sqlCommit_ = new QTimer(this);
    sqlCommit_->setSingleShot(true);
    // Each change of the text starts the timer anew, so a run of typing becomes one commit 700 ms
    // after its last key.
    sqlCommit_->setInterval(700);
    connect(sqlCommit_, &QTimer::timeout, this, &DesignerQueryEditor::commitSql);
    // setPlainText in refresh also emits textChanged; without the test, loading a statement would
    // start a commit.
    connect(sqlEdit_, &QPlainTextEdit::textChanged, this, [this] {
        if (!refreshing_)
            sqlCommit_->start();
    });
    // Clearing and refilling the combo box in refresh emits this signal too, hence the test. By
    // the time it arrives the combo box already has the new index, so the former query is known
    // only from shownQuery_.
    connect(query_, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (refreshing_)
            return;
        // What was typed and not yet committed belongs to the query chosen before.
        commitSqlTo(shownQuery_);
        shownQuery_ = index;
        // The new query's statement is not loaded here: that is the work of refresh.
        emit queryChosen();
    });
}

void DesignerQueryEditor::refresh()
{
    const QScopedValueRollback<bool> guard(refreshing_, true);
    // The index is read before clear, which resets it to -1; with no query chosen the first one is
    // taken.
    const int queryIndex = qMax(0, query_->currentIndex());
    query_->clear();
    const QJsonArray queries = document_.json()[u"queries"_s].toArray();
    // A query without a name is listed by its position, the first as "consulta 1".
    for (int i = 0; i < queries.size(); ++i)
        query_->addItem(queries.at(i)[u"name"_s].toString(u"consulta %1"_s.arg(i + 1)));
    // Index 2 with two queries left becomes 1; with no queries it is -1.
    query_->setCurrentIndex(qMin(queryIndex, int(queries.size()) - 1));
    shownQuery_ = query_->currentIndex();
    const QString sql = document_.querySql(query_->currentIndex());
    // Setting the text again would throw away the cursor and the editor's undo history, so equal
    // text is left alone. A running timer means typed text not yet committed, which must not be
    // overwritten.
    if (sqlEdit_->toPlainText() != sql && !sqlCommit_->isActive())
        sqlEdit_->setPlainText(sql);
}

// The rows come from the placeholders in the statement; the declared parameters only supply the
// types.
void DesignerQueryEditor::refreshParameters()
{
    const int query = query_->currentIndex();
    const QJsonArray declared = document_.queryParameters(query);
    const QStringList names = document_.queryPlaceholders(query);
    // Rebuilt only when what it shows changed: a refresh follows every edit.
    QStringList shown = names;
    for (const QJsonValue &p : declared)
        shown.append(p[u"name"_s].toString() + u'=' + p[u"type"_s].toString());
    // The query's index counts as well: the combo boxes below capture it, so two queries with
    // equal parameters still need boxes of their own.
    shown.append(QString::number(query));
    if (shown == shownParameters_)
        return;
    shownParameters_ = shown;
    const QScopedValueRollback<bool> guard(refreshing_, true);
    // Going through zero rows removes the old items and combo boxes before new ones are made.
    parameters_->setRowCount(0);
    parameters_->setRowCount(int(names.size()));
    for (int row = 0; row < names.size(); ++row) {
        // Stays empty for a placeholder that is not declared, which selects the first entry, "(o
        // do valor)".
        QString type;
        for (const QJsonValue &p : declared) {
            if (p[u"name"_s].toString().compare(names.at(row), Qt::CaseInsensitive) == 0)
                type = p[u"type"_s].toString();
        }
        auto *name = new QTableWidgetItem(names.at(row));
        // Leaves out ItemIsEditable: the names come from the statement and change only with it.
        name->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        parameters_->setItem(row, 0, name);
        auto *types = new QComboBox(parameters_);
        for (const QString &t : parameterTypes)
            types->addItem(t.isEmpty() ? u"(o do valor)"_s : t, t);
        types->setCurrentIndex(qMax(0, types->findData(type)));
        // activated comes from a choice by the user, not from setCurrentIndex, so no guard is
        // needed. The parameters are read from the document again at that moment, not taken from
        // when the row was built.
        connect(types, &QComboBox::activated, this, [this, query, row, types] {
            QJsonArray params = document_.queryParameters(query);
            const QString name = parameters_->item(row, 0)->text();
            for (qsizetype i = 0; i < params.size(); ++i) {
                QJsonObject p = params.at(i).toObject();
                if (p[u"name"_s].toString().compare(name, Qt::CaseInsensitive) != 0)
                    continue;
                if (types->currentData().toString().isEmpty())
                    p.remove(u"type"_s);
                else
                    p[u"type"_s] = types->currentData().toString();
                params[i] = p;
            }
            // Comes last because the change can lead back to refreshParameters, which replaces
            // this very combo box.
            document_.setQueryParameters(query, params);
        });
        parameters_->setCellWidget(row, 1, types);
    }
    parameters_->resizeColumnToContents(0);
}

void DesignerQueryEditor::commitSql()
{
    commitSqlTo(query_->currentIndex());
}

void DesignerQueryEditor::commitSqlTo(int query)
{
    // Stopped before the document changes: a refresh that follows leaves the editor alone while
    // the timer runs.
    sqlCommit_->stop();
    const QString sql = sqlEdit_->toPlainText();
    // Without a query, or with the text unchanged, nothing is written, so a commit called as a
    // precaution adds no undo step.
    if (query < 0 || sql == document_.querySql(query))
        return;
    // The statement and its parameters go in one call, so they cannot be undone apart.
    document_.setQuery(query, sql, document_.parametersFollowing(query, sql));
}

void DesignerQueryEditor::showProblem(const ReportStatementProblem &problem)
{
    QList<QTextEdit::ExtraSelection> marks;
    if (!problem.ok() && problem.query >= 0) {
        // Goes through the currentIndexChanged handler, so pending text is committed to its own
        // query and queryChosen is emitted before the line is marked.
        if (query_->currentIndex() != problem.query)
            query_->setCurrentIndex(problem.query);
        if (problem.line > 0) {
            QTextEdit::ExtraSelection mark;
            mark.cursor = QTextCursor(sqlEdit_->document()->findBlockByNumber(problem.line - 1));
            mark.format.setBackground(QColor(0xff, 0xd8, 0xd8));
            // Colours the whole width of the line although the cursor selects no text.
            mark.format.setProperty(QTextFormat::FullWidthSelection, true);
            marks.append(mark);
            sqlEdit_->setTextCursor(mark.cursor);
            sqlEdit_->setFocus();
        }
    }
    // Reached without a problem too; the empty list then removes the earlier mark.
    sqlEdit_->setExtraSelections(marks);
}
