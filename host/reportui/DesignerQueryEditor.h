#pragma once
// The designer's query editor ("Consulta"): the choice of the definition's query, its statement
// with SQL highlighting, and the statement's parameters with their types. What is typed becomes
// one undoable step of the document once typing pauses, or at once through commitSql, which every
// action of the window calls first, or when another query is chosen (the typed statement stays
// with its own query); a parameter's type is a step of its own. refresh shows the
// document again after any change of it; choosing another query emits queryChosen.
#include "reportui_export.h"

#include <reports/ReportStatementCheck.h>

#include <QGroupBox>
#include <QStringList>

class QComboBox;
class QPlainTextEdit;
class QTableWidget;
class QTimer;
class ReportDesignerDocument;

class OMV_REPORTUI_EXPORT DesignerQueryEditor : public QGroupBox
{
    Q_OBJECT
public:
    explicit DesignerQueryEditor(ReportDesignerDocument &document, QWidget *parent = nullptr);

    // The queries and the chosen one's statement (kept while typing is not yet committed).
    void refresh();
    // The chosen query's parameters; rebuilt only when what they show changed.
    void refreshParameters();
    // Writes the statement typed into the chosen query, with the parameters it names.
    void commitSql();
    // Chooses the query of a problem and marks its line, the cursor on it; an ok problem clears
    // the mark.
    void showProblem(const ReportStatementProblem &problem);

    QPlainTextEdit *sqlEditor() const { return sqlEdit_; }
    QTableWidget *parameterTable() const { return parameters_; }

signals:
    void queryChosen();

private:
    void commitSqlTo(int query);

    ReportDesignerDocument &document_;
    QComboBox *query_ = nullptr;
    QPlainTextEdit *sqlEdit_ = nullptr;
    QTableWidget *parameters_ = nullptr;
    QTimer *sqlCommit_ = nullptr;
    QStringList shownParameters_;
    int shownQuery_ = -1; // the query whose statement the editor holds
    bool refreshing_ = false;
};
