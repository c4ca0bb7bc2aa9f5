#pragma once
// The report designer: a window over one definition (ReportDesignerDocument) with the band view
// of its page, a property editor for the chosen column (caption, field, width, alignment, format,
// bold, summed), the report and its groups, and the query editor (SQL highlighting, the
// parameters of the statement with their types, a check that prepares the statement on a
// read-only connection and shows the driver's error at its line).
// Undo and redo (Ctrl+Z, Ctrl+Y) cover every edit; "Salvar" (Ctrl+S) checks the statements and
// writes atomically, keeping the previous version; "Salvar como" copies under a new title;
// "Excluir" asks first; closing with unsaved changes asks. "Testar" hands the edited definition
// to onTest (the screen's preview, after the screen's own checks, with its current filters). A
// warning under the bands names the summed columns too narrow for their totals (see
// ReportTotalsFit).
#include "UserPrompts.h"
#include "reportui_export.h"

#include <reports/ReportDefinition.h>
#include <reports/ReportStatementCheck.h>
#include <reports/ReportStore.h>
#include <vcl/TConnectionParams.h>

#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

class QAction;
class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QSpinBox;
class QTableWidget;
class ReportChartEditor;
class QTimer;
class ElidedLabel;
class ReportBandView;
class ReportChartEditor;
class ReportDesignerDocument;
class PdfFontMetrics;

class OMV_REPORTUI_EXPORT ReportDesignerWindow : public QWidget
{
    Q_OBJECT
public:
    // database: where "Verificar" and "Salvar" prepare the statements; without one they are not
    // checked against a database.
    ReportDesignerWindow(ReportStore store, std::optional<TConnectionParams> database,
                         QWidget *parent = nullptr);
    ~ReportDesignerWindow() override;

    bool open(const QString &file, QString *error);
    ReportDesignerDocument &document() const { return *document_; }
    ReportBandView *bandView() const { return bandView_; }

    bool save();
    bool saveAs();
    bool removeDefinition();
    // Checks the statements; the problem found (shown at its line), or an ok one.
    ReportStatementProblem checkStatements();
    void test();

    UserPrompts prompts;
    // "Testar": runs the definition as it is in the designer (the screen's checks come first).
    std::function<void(std::shared_ptr<const ReportDefinition>)> onTest;

    // Exposed for tests and for the screenshots of the designer.
    QPlainTextEdit *sqlEditor() const { return sqlEdit_; }
    QTableWidget *parameterTable() const { return parameters_; }
    ElidedLabel *statusLabel() const { return status_; }
    QLabel *totalsWarningLabel() const { return totalsWarning_; }
    QLineEdit *captionEdit() const { return caption_; }

signals:
    void saved(const QString &title);
    void removed();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void buildActions();
    QWidget *buildProperties();
    QWidget *buildQueryEditor();
    void refresh();
    void showColumn(int index);
    void showGroup(int index);
    void refreshParameters();
    void commitSql();
    void showProblem(const ReportStatementProblem &problem);
    void showStatus(const QString &text, bool error);
    void setFormat(const QString &kind, int decimals);
    void refreshTotalsWarning();

    ReportStore store_;
    std::optional<TConnectionParams> database_;
    ReportDesignerDocument *document_;
    ReportBandView *bandView_ = nullptr;
    QLineEdit *title_ = nullptr;
    QLineEdit *caption_ = nullptr;
    QLineEdit *field_ = nullptr;
    QDoubleSpinBox *width_ = nullptr;
    QComboBox *align_ = nullptr;
    QComboBox *format_ = nullptr;
    QSpinBox *decimals_ = nullptr;
    QCheckBox *bold_ = nullptr;
    QCheckBox *summed_ = nullptr;
    QListWidget *groups_ = nullptr;
    QLineEdit *groupField_ = nullptr;
    QLineEdit *groupHeader_ = nullptr;
    QLineEdit *groupFooter_ = nullptr;
    QLineEdit *subtotals_ = nullptr;
    ReportChartEditor *chartEditor_ = nullptr;
    QComboBox *query_ = nullptr;
    QPlainTextEdit *sqlEdit_ = nullptr;
    QTableWidget *parameters_ = nullptr;
    ElidedLabel *status_ = nullptr;
    QLabel *totalsWarning_ = nullptr;
    std::unique_ptr<PdfFontMetrics> metrics_; // the printed widths, for the warning
    QTimer *sqlCommit_ = nullptr;
    QStringList shownParameters_;
    bool refreshing_ = false;
};
