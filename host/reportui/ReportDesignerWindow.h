#pragma once
// The report designer: a window over one definition (ReportDesignerDocument) with the band view
// of its page, the report's title, the editors of the chosen column (DesignerColumnPanel), of the
// groups (DesignerGroupPanel) and of the charts (ReportChartEditor), and the query editor
// (DesignerQueryEditor), with a check that prepares the statement on a read-only connection and
// shows the driver's error at its line.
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

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QTableWidget;
class DesignerColumnPanel;
class DesignerGroupPanel;
class DesignerQueryEditor;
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
    QPlainTextEdit *sqlEditor() const;
    QTableWidget *parameterTable() const;
    ElidedLabel *statusLabel() const { return status_; }
    QLabel *totalsWarningLabel() const { return totalsWarning_; }
    QLineEdit *captionEdit() const;

signals:
    void saved(const QString &title);
    void removed();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void buildActions();
    QWidget *buildProperties();
    void refresh();
    void showProblem(const ReportStatementProblem &problem);
    void showStatus(const QString &text, bool error);
    void refreshTotalsWarning();

    ReportStore store_;
    std::optional<TConnectionParams> database_;
    ReportDesignerDocument *document_;
    ReportBandView *bandView_ = nullptr;
    QLineEdit *title_ = nullptr;
    DesignerColumnPanel *columnPanel_ = nullptr;
    DesignerGroupPanel *groupPanel_ = nullptr;
    ReportChartEditor *chartEditor_ = nullptr;
    DesignerQueryEditor *queryEditor_ = nullptr;
    ElidedLabel *status_ = nullptr;
    QLabel *totalsWarning_ = nullptr;
    std::unique_ptr<PdfFontMetrics> metrics_; // the printed widths, for the warning
};
