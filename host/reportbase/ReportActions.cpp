/*
 * Carries out the report screen's commands: it finds the chosen definition, binds the screen's
 * filters into a request and runs it to a file, a preview, the printer or the background queue. A
 * command that needs a file asks askTarget() for it before prepare() builds the request.
 * saveTarget_, ahead_ and definitionOnTest_ are each handed over once: the step that uses one
 * empties it, so nothing carries over into the next command. lastResult_ keeps how a save or print
 * ended.
 */
#include "ReportActions.h"

#include <reports/BackgroundRuns.h>
#include <reportui/BackgroundRunsWindow.h>
#include "HostOutputRule.h"
#include "ReportHostSettings.h"
#include <reportui/ReportDesignerWindow.h>
#include <reportui/ReportPreviewWindow.h>
#include <reportui/ReportPrinting.h>
#include "TfrmDadosBkgRel.h"
#include <reportui/UserPrompts.h>

#include <components/TMessages.h>
#include <general/TdtmDBGeral.h>
#include <reports/BackgroundReportRun.h>
#include <reports/ReportDesignerDocument.h>
#include <reports/ReportFileName.h>
#include <reports/ReportFingerprint.h>
#include <reports/ReportRunCounts.h>
#include <reports/ReportSourceOpening.h>
#include <reports/PageStore.h>
#include <reports/PagedReportSink.h>
#include <reports/ReportQueryParameters.h>
#include <reports/TReportDesignerDialog.h>
#include <vcl/EventBinding.h>
#include <vcl/Exceptions.h>
#include <vcl/TADOConnection.h>
#include <vcl/TApplication.h>
#include <vcl/TClientDataSet.h>
#include <vcl/TComboBox.h>
#include <vcl/TLabel.h>
#include <vcl/TMainForm.h> // TApplication.h needs it complete
#include <vcl/TSaveDialog.h>
#include <vcl/TSpeedButton.h>

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QCursor>
#include <QEventLoop>
#include <QMenu>
#include <QProgressDialog>
#include <QScopeGuard>

using namespace Qt::StringLiterals;

namespace {

// "%s" placeholders of a catalogue text, filled in order.
QString withArguments(QString text, const QStringList &arguments)
{
    // Each pass fills the first placeholder still left: "%s in %s" with {"12", "reports"} becomes
    // "12 in %s", then "12 in reports". Arguments beyond the placeholders are dropped, and
    // placeholders beyond the arguments stay as they are.
    for (const QString &argument : arguments) {
        const qsizetype at = text.indexOf(u"%s"_s);
        if (at < 0)
            break;
        text.replace(at, 2, argument);
    }
    return text;
}

void showError(const QString &text)
{
    Application()->ShowMessage(TMsgKind::Error, text);
}

} // namespace

ReportActions::ReportActions(TfrmDadosBkgRel &screen) : QObject(&screen), screen_(screen)
{
    setObjectName(u"reportActions"_s);
    askTitle = [this](const QString &caption, const QString &prompt) {
        return UserPrompts::askLine(&screen_, caption, prompt, {});
    };
    // "Novo relatório..." in the report choice's context menu.
    auto *create = new QAction(u"Novo relatório..."_s, screen_.cbbReportNames);
    create->setObjectName(u"actNovoRelatorio"_s);
    screen_.cbbReportNames->addAction(create);
    screen_.cbbReportNames->setContextMenuPolicy(Qt::ActionsContextMenu);
    connect(create, &QAction::triggered, this, [this] { guardedCall([this] { newDefinition(); }); });
    // Background runs, from the same menu.
    auto *background = new QAction(u"Gerar em segundo plano..."_s, screen_.cbbReportNames);
    background->setObjectName(u"actSegundoPlano"_s);
    screen_.cbbReportNames->addAction(background);
    // runInBackground() can leave by an exception, from Abort() in chosenDefinition() or the
    // EDatabaseError of prepare(). Qt does not support exceptions leaving a slot, hence
    // guardedCall around the command.
    connect(background, &QAction::triggered, this,
            [this] { guardedCall([this] { runInBackground(); }); });
    auto *list = new QAction(u"Execuções em segundo plano..."_s, screen_.cbbReportNames);
    list->setObjectName(u"actExecucoes"_s);
    screen_.cbbReportNames->addAction(list);
    connect(list, &QAction::triggered, this,
            [this] { guardedCall([this] { showBackgroundRuns(); }); });
}

ReportActions::~ReportActions() = default;

// Built anew on each call, so a changed reports folder or report code takes effect with the next
// command.
ReportStore ReportActions::store() const
{
    return ReportStore(configuredReportsDir(), screen_.lblCodRel->Caption());
}

// Refills the combo while keeping the choice by its label. When that label is gone nothing is
// selected here, so a caller that knows the file selects by findData() afterwards.
void ReportActions::listReports()
{
    TComboBox *combo = screen_.cbbReportNames;
    const QString chosen = combo->Text();
    combo->clear();
    for (const StoredReport &report : store().list())
        combo->addItem(report.label, report.file);
    const int index = combo->findText(chosen);
    if (index >= 0)
        combo->setCurrentIndex(index);
}

ReportDefinition ReportActions::chosenDefinition()
{
    const ReportStore reports = store();
    // The file listed under the chosen title: a file changed since the list was made is read as
    // it is now.
    const TComboBox *combo = screen_.cbbReportNames;
    // Typing can leave currentIndex on an item whose label no longer matches the text. With
    // "Vendas" selected and "Estoque" typed, the item's file must not be used: listed stays empty
    // and the store looks up "Estoque".
    const QString listed = combo->currentIndex() >= 0 && combo->currentText() == combo->Text()
                               ? combo->currentData().toString()
                               : QString();
    const ReportLoadResult loaded =
        listed.isEmpty() ? reports.load(combo->Text()) : loadReportDefinition(listed);
    if (!loaded.ok()) {
        // A file that is there but cannot be used: its own reason first, which names the file;
        // "not found" only for a definition that is not there.
        showError(loaded.error.code == ReportError::Code::FileNotFound
                      ? withArguments(screen_.msgPadrao->Msg(u"Arq_Rel_Err"_s),
                                      {reports.reportCode(), reports.directory()})
                      : loaded.error.message);
        // Leaves by an exception once the user has been told, so callers need no check and never
        // go on with a definition that failed to load.
        Abort();
    }
    return loaded.definition;
}

void ReportActions::newDefinition()
{
    const auto title = askTitle(screen_.msgPadrao->Msg(u"NovoCaption"_s),
                                screen_.msgPadrao->Msg(u"NovoPrompt"_s));
    // A dismissed prompt and a blank title both end the command without a message.
    if (!title || title->trimmed().isEmpty())
        return;
    QString error;
    const QString file = store().create(title->trimmed(), &error);
    if (file.isEmpty()) {
        showError(error);
        return;
    }
    // The combo must be refilled first, or findData() below would not find the new file.
    listReports();
    // By its file: a title that another definition has too is listed with the file's name.
    screen_.cbbReportNames->setCurrentIndex(screen_.cbbReportNames->findData(file));
}

// Answers the next askTarget() in advance, so that one command shows neither the format menu nor
// the save dialog. The file still goes through the output rule.
void ReportActions::setSaveTarget(const QString &file, ReportFileFormat format)
{
    saveTarget_ = {file, format};
}

std::optional<ReportFileFormat> ReportActions::askFormat(QWidget *anchor)
{
    QMenu *menu = screen_.ppmSalvarRelatorio;
    if (!anchor)
        anchor = screen_.sbtSalvarComo;
    // Opens at the anchor's lower left corner; a null action means the menu was dismissed. The
    // chosen action carries the format's name in its data, not in its visible text.
    QAction *chosen = menu->exec(anchor->mapToGlobal(QPoint(0, anchor->height())));
    if (!chosen)
        return std::nullopt;
    return reportFormatFromName(chosen->data().toString());
}

std::optional<QPair<QString, ReportFileFormat>> ReportActions::askTarget(const QString &title,
                                                                         QWidget *anchor)
{
    std::optional<QPair<QString, ReportFileFormat>> target;
    if (saveTarget_) {
        // Taken out as it is read, so the command after this one asks the user again.
        target = std::exchange(saveTarget_, std::nullopt);
    } else {
        const auto format = askFormat(anchor);
        if (!format)
            return std::nullopt;
        TSaveDialog *dialog = screen_.svdSaveReport;
        const QString extension = reportFormatExtension(*format);
        dialog->SetDefaultExt(extension);
        // Filter indexes count from 1 and the enumerators from 0, so a format with value 2 selects
        // filter 3. The dialog's filters must therefore stand in the order of ReportFileFormat.
        dialog->SetFilterIndex(int(*format) + 1);
        dialog->SetFileName(reportFileName(title, extension));
        if (!dialog->Execute())
            return std::nullopt;
        target = QPair<QString, ReportFileFormat>(dialog->FileName(), *format);
    }
    // Refused before anything runs: the host's own files, and anything but a regular file the
    // user may write.
    if (const OutputPathRule::Decision decision = hostOutputRule().check(target->first);
        !decision.ok()) {
        // A refusal is recorded as a failed result as well as shown. Dismissing the menu or dialog
        // leaves lastResult_ untouched, which is how the two differ after a call that returns
        // nullopt.
        lastResult_ = {};
        lastResult_.error = decision.error;
        showError(decision.error);
        return std::nullopt;
    }
    return target;
}

void ReportActions::saveAs(QWidget *anchor)
{
    // Cleared before chosenDefinition(), which may abort; otherwise the outcome of an earlier run
    // would pass for this one's.
    lastResult_ = {};
    const ReportDefinition definition = chosenDefinition();
    const auto target = askTarget(definition.title, anchor);
    if (!target)
        return;
    const auto &[file, format] = *target;
    lastResult_ = runToFile(definition, file, format);
    // The success message is for a user at a display only. A failure is reported either way, while
    // a run the user cancelled ends silently.
    if (lastResult_.ok && TApplication::hasDisplay()) {
        Application()->ShowMessage(
            TMsgKind::Information,
            u"Relatório gravado em '%1': %2."_s.arg(
                file, reportRunCounts(lastResult_.rows, lastResult_.pages)));
    } else if (!lastResult_.ok && !lastResult_.cancelled) {
        showError(lastResult_.error);
    }
}

void ReportActions::openAhead()
{
    // The earlier opening goes first, so a driver other than QPSQL, or no database module, leaves
    // ahead_ empty and not holding an outdated one.
    ahead_.reset();
    TdtmDBGeral *data = dtmDBGeral();
    if (!data || data->adcGeral->Params().driver != u"QPSQL"_s)
        return;
    ahead_ = std::make_shared<ReportSourceOpening>(data->adcGeral->Params(),
                                                   data->adcGeral->Replica());
}

// Gives up an opening that no request has taken. One that prepare() has handed over belongs to its
// request, and ahead_ is already empty then.
void ReportActions::dropAhead()
{
    ahead_.reset();
}

// Collects what a run needs from the screen, so that the run itself need not read any control. It
// does not set request.definition: the caller either sets it and keeps the definition alive during
// the run, or passes the shared definition along beside the request.
ReportRunRequest ReportActions::prepare(const ReportDefinition &definition, const QString &target)
{
    TdtmDBGeral *data = dtmDBGeral();
    if (!data)
        throw EDatabaseError(u"Não há banco de dados configurado para os relatórios."_s);
    ReportRunRequest request;
    request.database = data->adcGeral->Params();
    request.replica = data->adcGeral->Replica();
    // Opened from the same settings when the button was pressed.
    request.opening = std::exchange(ahead_, nullptr);
    // Binding comes before the summary, because DescribeFilters() works from the parameters that
    // were bound.
    request.parameters = bindReportParameters(definition, request.database.driver, *screen_.rpddPadrao);
    request.filterSummary = screen_.DescribeFilters(request.parameters);
    // A failed binding is not refused here: it travels in the request without the stamp line,
    // which is made from the bound values.
    if (request.parameters.ok())
        request.filterSummary += u'\n' + reportOutputStamp(definition.version, request.parameters);
    request.target = target;
    request.outputRule = hostOutputRule();
    return request;
}

ReportRunResult ReportActions::runToFile(const ReportDefinition &definition, const QString &file,
                                         ReportFileFormat format)
{
    // The request holds only a plain pointer to this copy. That is enough because
    // runWithProgress() returns after the run has ended, while holder is still in scope.
    auto holder = std::make_shared<ReportDefinition>(definition);
    ReportRunRequest request = prepare(*holder, file);
    request.definition = holder.get();
    return runWithProgress(std::move(request), createReportFileSink(format));
}

ReportRunResult ReportActions::runWithProgress(ReportRunRequest request,
                                               std::unique_ptr<ReportSink> sink)
{
    // Without a display the run takes place directly on the calling thread, with neither dialog
    // nor event loop.
    if (!TApplication::hasDisplay())
        return runReport(request, *sink, runProgress_);

    BackgroundReportRun run(std::move(request), std::move(sink));
    // The range 0 to 0 makes the bar a busy indicator, since the number of rows is not known
    // beforehand.
    QProgressDialog progress(u"Gerando o relatório..."_s, u"Cancelar"_s, 0, 0, &screen_);
    progress.setWindowTitle(screen_.windowTitle());
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(300);
    ReportRunResult result;
    // The local loop makes the call wait for the worker while the window still repaints and
    // "Cancelar" can be pressed.
    QEventLoop loop;
    connect(&run, &BackgroundReportRun::progressed, &progress, [&progress](qint64 rows, int pages) {
        progress.setLabelText(u"Gerando o relatório: %1..."_s.arg(reportRunCounts(rows, pages)));
    });
    // Cancelling only asks the run to stop. The loop goes on until finished arrives, so result is
    // filled in that case too.
    connect(&progress, &QProgressDialog::canceled, &run, &BackgroundReportRun::cancel);
    // With loop as the context object, the handler runs on this thread, where it may write result
    // and quit the loop.
    connect(&run, &BackgroundReportRun::finished, &loop, [&](const ReportRunResult &r) {
        result = r;
        loop.quit();
    });
    // Started only after the connections are made; a very short run could otherwise finish unheard
    // and leave the loop waiting for good.
    run.start();
    loop.exec();
    return result;
}

ReportPreviewWindow *ReportActions::preview()
{
    // A designer's "Testar" reaches here through the screen's preview handler with its definition.
    if (definitionOnTest_)
        return preview(std::exchange(definitionOnTest_, nullptr));
    return preview(std::make_shared<const ReportDefinition>(chosenDefinition()));
}

ReportPreviewWindow *
ReportActions::testDefinition(std::shared_ptr<const ReportDefinition> definition)
{
    // The definition is left in the member and the screen's own preview handler is called, so its
    // checks apply to a test as they do to the button. preview() then picks it up in place of the
    // chosen report.
    definitionOnTest_ = std::move(definition);
    // Cleared so that a null return means this test opened no window, not that an earlier preview
    // is returned.
    lastPreview_.clear();
    // A refusal (the checks abort) or an override that does not reach the base leaves nothing
    // behind for the next "Visualizar".
    const auto forget = qScopeGuard([this] { definitionOnTest_.reset(); });
    screen_.sbtPreviewClick(screen_.sbtPreview);
    return lastPreview_;
}

ReportPreviewWindow *ReportActions::preview(std::shared_ptr<const ReportDefinition> definition)
{
    // The target is empty because a preview writes no file; one is asked for only when the user
    // saves from the window.
    ReportRunRequest request = prepare(*definition, QString());
    auto *window = new ReportPreviewWindow(std::move(request), definition, &screen_);
    // Saves what the window shows, not what the screen's filters hold by now; the format menu
    // opens under the window's own button.
    window->onSaveAs = [this, window](QWidget *anchor) {
        if (const auto target = askTarget(window->definition().title, anchor))
            window->saveTo(target->first, target->second);
    };
    // Set before the run starts; testDefinition() returns it, as the screen's click handler gives
    // it no window back.
    lastPreview_ = window;
    window->show();
    window->start();
    return window;
}

void ReportActions::print()
{
    const ReportDefinition definition = chosenDefinition();
    ReportRunRequest request = prepare(definition, QString());
    request.definition = &definition;
    // The pages are collected here first and printed only after the run has succeeded, so a failed
    // or cancelled run puts nothing on paper. Both pages and definition must outlive the run,
    // which refers to them.
    PageStore pages;
    auto sink = std::make_unique<PagedReportSink>(std::make_unique<PageStoreCanvas>(pages));
    lastResult_ = runWithProgress(std::move(request), std::move(sink));
    if (!lastResult_.ok) {
        if (!lastResult_.cancelled)
            showError(lastResult_.error);
        return;
    }
    printWithDialog(pages, ReportPageLayout::pageSize(definition.page), definition.title,
                    hostOutputRule(), &screen_);
}

// The file behind the combo's text, by the same test of the selected item as chosenDefinition(). A
// typed title counts only when exactly one definition has it: none or two both give an empty
// string.
QString ReportActions::chosenFile() const
{
    const TComboBox *combo = screen_.cbbReportNames;
    if (combo->currentIndex() >= 0 && combo->currentText() == combo->Text())
        return combo->currentData().toString();
    const QList<StoredReport> named = store().named(combo->Text());
    return named.size() == 1 ? named.first().file : QString();
}

ReportDesignerWindow *ReportActions::editReport()
{
    const ReportStore reports = store();
    // With no title there is nothing to edit, so a new definition is made first; newDefinition()
    // selects it on success, and the rest then goes on as for an existing one.
    if (screen_.cbbReportNames->Text().trimmed().isEmpty()) {
        newDefinition();
        if (screen_.cbbReportNames->currentIndex() < 0)
            return nullptr; // no title given, or the definition could not be written
    }
    chosenDefinition(); // a definition that cannot be used says why, and stops here
    const QString file = chosenFile();

    // Stays nullopt when there is no database module; the designer is still opened.
    std::optional<TConnectionParams> database;
    if (TdtmDBGeral *data = dtmDBGeral())
        database = data->adcGeral->Params();
    auto *designer = new ReportDesignerWindow(reports, database, &screen_);
    QString error;
    if (!designer->open(file, &error)) {
        // The window has not been shown yet. Without the delete it would stay a child of the
        // screen, where closeDesigners() would find it.
        delete designer;
        showError(error);
        return nullptr;
    }
    designer->onTest = [this](std::shared_ptr<const ReportDefinition> definition) {
        guardedCall([&] { testDefinition(std::move(definition)); });
    };
    connect(designer, &ReportDesignerWindow::saved, this, [this, designer] {
        listReports();
        // By its file: the title may be one that another definition has too.
        const int index = screen_.cbbReportNames->findData(designer->document().fileName());
        if (index >= 0)
            screen_.cbbReportNames->setCurrentIndex(index);
    });
    connect(designer, &ReportDesignerWindow::removed, this, [this] {
        // The choice is dropped before the refill, because listReports() looks up the text the
        // combo held before.
        screen_.cbbReportNames->setCurrentIndex(-1);
        listReports();
    });
    designer->show();
    return designer;
}

BackgroundRuns *ReportActions::backgroundRuns()
{
    // One queue per history file, owned by the application: its runs go on when the screen that
    // submitted them is closed, and a screen opened again finds them.
    const QString history = QDir(store().directory()).filePath(u"history/background-runs.json"_s);
    // The name carries the history path, which is how a later screen finds the same queue: folder
    // "R" gives "backgroundRuns:R/history/background-runs.json". Another reports folder gets a
    // queue of its own.
    const QString name = u"backgroundRuns:"_s + history;
    auto *runs = QCoreApplication::instance()->findChild<BackgroundRuns *>(
        name, Qt::FindDirectChildrenOnly);
    if (!runs) {
        runs = new BackgroundRuns(history, QCoreApplication::instance());
        // Read only when the queue is created; a queue that is found again keeps the limit it has.
        runs->setLimit(configuredBackgroundRunLimit());
        runs->setObjectName(name);
    }
    // Only a change of queue attaches the dataset again, so repeated calls do not add a second
    // connection.
    if (runs != attachedRuns_) {
        // cdsConfigThreads follows the queue of the screen's report code (the reports dir may
        // have changed since the screen was created).
        TClientDataSet *configs = screen_.cdsConfigThreads;
        // Otherwise changes in the old queue would still overwrite the dataset with that queue's
        // history.
        if (attachedRuns_)
            disconnect(attachedRuns_, nullptr, configs, nullptr);
        attachedRuns_ = runs;
        if (configs->IndexDefs().Find(u"idxCdRelatCfThr"_s))
            configs->SetIndexName(u"idxCdRelatCfThr"_s);
        // Each change replaces the whole dataset with the current history, whichever run it
        // concerns.
        const auto fill = [runs, configs] { guardedCall([&] { configs->SetData(runs->history()); }); };
        // Filled once at once, since changed() reports only what happens from now on. The
        // connection below has the dataset as its context and ends with it.
        fill();
        connect(runs, &BackgroundRuns::changed, configs, fill);
    }
    return runs;
}

void ReportActions::attachBackgroundRuns()
{
    backgroundRuns();
}

// Stops at the first designer that refuses to close and returns false; those closed before it stay
// closed.
bool ReportActions::closeDesigners()
{
    for (ReportDesignerWindow *designer : screen_.findChildren<ReportDesignerWindow *>()) {
        if (!designer->close())
            return false;
    }
    return true;
}

// Returns 0 when no target was given, which cannot be mistaken for a run because ids start at 1.
int ReportActions::runInBackground()
{
    auto definition = std::make_shared<const ReportDefinition>(chosenDefinition());
    const auto target = askTarget(definition->title);
    if (!target)
        return 0;
    // The parameter event runs here, on the UI thread; the request keeps a copy of the values.
    ReportRunRequest request = prepare(*definition, target->first);
    // The queue shares ownership of the definition, so the run does not depend on this screen
    // staying open. The id may be that of an identical run already waiting or running.
    return backgroundRuns()->submit(std::move(definition), std::move(request), target->second);
}

BackgroundRunsWindow *ReportActions::showBackgroundRuns()
{
    // One window per screen: a second call brings the existing one to the front.
    auto *window = screen_.findChild<BackgroundRunsWindow *>();
    if (!window)
        window = new BackgroundRunsWindow(*backgroundRuns(), &screen_);
    window->show();
    window->raise();
    return window;
}
