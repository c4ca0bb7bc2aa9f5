#pragma once
// The report actions of the base report screen: the report list, save-as, preview and print of
// the definition chosen in cbbReportNames. Each action loads the definition (a missing or
// unreadable one shows "Arq_Rel_Err" with the report code and the folder), has the designer
// dialog raise the parameter event on the UI thread, then runs the report on a worker thread of
// its own while a progress dialog offers to cancel. Without a display (batch mode) the run stays
// on the calling thread and no dialog opens: the save target is given beforehand.
#include "reportbase_export.h"

#include <reports/ReportDefinition.h>
#include <reports/ReportFileFormat.h>
#include <reports/ReportRunner.h>
#include <reports/ReportStore.h>

#include <QObject>
#include <QPointer>
#include <functional>
#include <optional>

class BackgroundRuns;
class ReportProgress;
class BackgroundRunsWindow;
class ReportDesignerWindow;
class ReportPreviewWindow;
class TfrmDadosBkgRel;

class OMV_REPORTBASE_EXPORT ReportActions : public QObject
{
    Q_OBJECT
public:
    explicit ReportActions(TfrmDadosBkgRel &screen);
    ~ReportActions() override;

    // The store of the screen's report code (lblCodRel) in the configured reports dir.
    ReportStore store() const;
    // Fills cbbReportNames with the stored titles, keeping the choice when it is still there.
    void listReports();

    // The chosen definition; shows the reason and raises the silent abort when there is none.
    ReportDefinition chosenDefinition();

    // Save-as: the format from ppmSalvarRelatorio and the file from svdSaveReport, unless a target
    // was set with setSaveTarget (batch mode), which the next save-as uses and forgets. The format
    // menu opens under anchor (the preview's own button), by default under sbtSalvarComo.
    void saveAs(QWidget *anchor = nullptr);
    void setSaveTarget(const QString &file, ReportFileFormat format);
    // True while a target set for the next save-as has not been used (the action did not get to
    // it: the gate or the definition stopped it).
    bool hasSaveTarget() const { return saveTarget_.has_value(); }
    // The outcome of the last run (rows and pages written, or the error).
    const ReportRunResult &lastResult() const { return lastResult_; }

    // Preview: a window of its own, running the report on a worker thread; returns it (it deletes
    // itself when closed).
    ReportPreviewWindow *preview();
    // The same for a definition given: the parameter event runs first.
    ReportPreviewWindow *preview(std::shared_ptr<const ReportDefinition> definition);
    // A designer's "Testar": the edited definition, previewed through the screen's preview handler
    // (sbtPreviewClick, the derived screen's override), so the screen's checks run first as they
    // do for "Visualizar"; the base handler then previews this definition instead of the chosen
    // one. Returns the preview, or null when the checks refused it (they have said why).
    ReportPreviewWindow *testDefinition(std::shared_ptr<const ReportDefinition> definition);

    // Report edit: the designer over the chosen definition; with none chosen, a new one first
    // (newDefinition). Returns the window (deleted when closed), or null when nothing was opened.
    ReportDesignerWindow *editReport();
    // Closes the open designers (each asks about unsaved changes); false when one stayed open.
    bool closeDesigners();

    // Background runs: the chosen report into a file (format and file asked as for save-as, or
    // the target set with setSaveTarget), with the parameters bound now; returns the run's id (0
    // when nothing was submitted). The queue is the application's, one per report code, so runs
    // outlive the screen.
    int runInBackground();
    BackgroundRuns *backgroundRuns();
    BackgroundRunsWindow *showBackgroundRuns();
    // Keeps cdsConfigThreads filled with the history of the runs (FormCreate).
    void attachBackgroundRuns();
    // Print: lays the report out (with progress), then the print dialog, or a PDF file on a
    // machine without printers.
    void print();

    // A new definition under the screen's code: asks its title ("NovoCaption" / "NovoPrompt"),
    // writes a starting definition and chooses it. The question goes through askTitle (a dialog
    // by default), so that it can be answered without one.
    void newDefinition();
    std::function<std::optional<QString>(const QString &caption, const QString &prompt)> askTitle;

    // Without a display the run stays on the calling thread: this progress (not owned; null for
    // none) is told how it goes and may cancel it (batch mode: a signal to quit).
    void setRunProgress(ReportProgress *progress) { runProgress_ = progress; }

    // A PostgreSQL connection for the run a report button asks for, opened ahead on a thread of
    // its own while the screen's checks run (they wait on the host's connection meanwhile); the
    // next run prepared takes it. dropAhead closes one no run took (the checks refused, the
    // definition could not be read). Nothing is opened for SQLite, a local file.
    void openAhead();
    void dropAhead();

    // Runs the definition into a file; the parameter event runs first, here.
    ReportRunResult runToFile(const ReportDefinition &definition, const QString &file,
                              ReportFileFormat format);

private:
    ReportRunRequest prepare(const ReportDefinition &definition, const QString &target);
    ReportRunResult runWithProgress(ReportRunRequest request, std::unique_ptr<ReportSink> sink);
    std::optional<ReportFileFormat> askFormat(QWidget *anchor);
    std::optional<QPair<QString, ReportFileFormat>> askTarget(const QString &title,
                                                              QWidget *anchor = nullptr);
    QString chosenFile() const;

    TfrmDadosBkgRel &screen_;
    std::optional<QPair<QString, ReportFileFormat>> saveTarget_;
    ReportRunResult lastResult_;
    ReportProgress *runProgress_ = nullptr;
    QPointer<BackgroundRuns> attachedRuns_;
    std::shared_ptr<const ReportDefinition> definitionOnTest_; // while testDefinition runs
    QPointer<ReportPreviewWindow> lastPreview_;
    std::shared_ptr<ReportSourceOpening> ahead_; // opened for the run of the button pressed
};
