/*
 * Puts a report document, its page view, its property panels and its query editor into one window,
 * and carries out saving, copying, deleting, checking and test running. The parts share one
 * document: they change it, its changed signal brings back refresh(), and refresh() updates each
 * part from it. A statement being typed is not yet in the document, so the actions that read,
 * write or step through it first call commitSql() on the query editor. Results and errors go to
 * the status line through showStatus(), while a column too narrow for its totals has a warning
 * label of its own.
 */
#include "ReportDesignerWindow.h"

#include <components/ElidedLabel.h>
#include "DesignerColumnPanel.h"
#include "DesignerGroupPanel.h"
#include "DesignerQueryEditor.h"
#include "ReportBandView.h"
#include "ReportChartEditor.h"
#include "WindowPlacement.h"

#include <reports/ReportDefinitionLoader.h>
#include <reports/ReportDesignerDocument.h>
#include <reports/ReportTotalsFit.h>

#include <QAction>
#include <QCloseEvent>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QSplitter>
#include <QToolBar>
#include <QUndoStack>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

// The order of construction matters: the property panels take the band view by reference, so it is
// made first, and the signals are connected after buildProperties() and buildActions() have made
// their receivers. WA_DeleteOnClose makes an accepted close destroy the window, so a caller must
// not keep a plain pointer to it past that.
ReportDesignerWindow::ReportDesignerWindow(ReportStore store,
                                           std::optional<TConnectionParams> database,
                                           QWidget *parent)
    : QWidget(parent, Qt::Window), store_(std::move(store)), database_(std::move(database)),
      document_(new ReportDesignerDocument(this))
{
    setObjectName(u"frmReportDesigner"_s);
    setAttribute(Qt::WA_DeleteOnClose);
    prompts = UserPrompts::interactive(this);

    bandView_ = new ReportBandView(*document_, this);
    auto *scroll = new QScrollArea(this);
    scroll->setWidget(bandView_);
    // The page is drawn to scale, so the view keeps its own size and is scrolled rather than
    // squeezed into the area.
    scroll->setWidgetResizable(false);

    auto *top = new QSplitter(Qt::Horizontal, this);
    top->addWidget(scroll);
    // The properties scroll on a short screen rather than making the window taller than it.
    auto *properties = new QScrollArea(this);
    properties->setObjectName(u"scrPropriedades"_s);
    properties->setWidget(buildProperties());
    properties->setWidgetResizable(true);
    properties->setFrameShape(QFrame::NoFrame);
    properties->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    top->addWidget(properties);
    top->setStretchFactor(0, 3);
    top->setStretchFactor(1, 1);
    auto *split = new QSplitter(Qt::Vertical, this);
    split->addWidget(top);
    queryEditor_ = new DesignerQueryEditor(*document_, this);
    // Choosing another query changes nothing in the document, so its changed signal cannot be
    // relied on to update the window.
    connect(queryEditor_, &DesignerQueryEditor::queryChosen, this, &ReportDesignerWindow::refresh);
    split->addWidget(queryEditor_);
    split->setStretchFactor(0, 3);
    split->setStretchFactor(1, 2);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    buildActions();
    // buildActions() hands the bar over by its object name; the name must be the same in both
    // places, or the lookup gives null.
    layout->addWidget(findChild<QToolBar *>(u"tlbDesigner"_s));
    layout->addWidget(split);
    totalsWarning_ = new QLabel(this);
    totalsWarning_->setObjectName(u"lblAvisoTotais"_s);
    totalsWarning_->setWordWrap(true);
    totalsWarning_->setStyleSheet(u"color: #8a5a00;"_s);
    totalsWarning_->hide();
    layout->addWidget(totalsWarning_);
    // One line that elides: a long message (a path, a driver's error) never widens the window;
    // the whole of it is the line's tooltip.
    status_ = new ElidedLabel(this);
    status_->setObjectName(u"lblStatus"_s);
    layout->addWidget(status_);
    placeWithinScreen(this, QSize(1100, 760));

    connect(document_, &ReportDesignerDocument::changed, this, &ReportDesignerWindow::refresh);
    // The asterisk in the window's title follows isModified(), which can turn without an edit, as
    // when the document becomes clean by a save; hence the second connection.
    connect(document_->undoStack(), &QUndoStack::cleanChanged, this, [this] { refresh(); });
    connect(bandView_, &ReportBandView::columnSelected, columnPanel_,
            &DesignerColumnPanel::showColumn);
    connect(bandView_, &ReportBandView::groupSelected, groupPanel_,
            &DesignerGroupPanel::selectGroup);
    // The view only asks for the removal; the rule that a report keeps one column is applied here.
    connect(bandView_, &ReportBandView::removeColumnRequested, this, [this](int column) {
        if (document_->columnCount() > 1)
            document_->removeColumn(column);
        else
            showStatus(u"O relatório precisa de ao menos uma coluna."_s, true);
    });
}

// The document is a child of the window and is deleted by the base class, after this class's own
// members are gone. A signal it sent at that point would run refresh() on them.
ReportDesignerWindow::~ReportDesignerWindow()
{
    // The document and its stack go before the widgets that show them; nothing may refresh then.
    document_->undoStack()->disconnect(this);
    document_->disconnect(this);
}

QPlainTextEdit *ReportDesignerWindow::sqlEditor() const
{
    return queryEditor_->sqlEditor();
}

QTableWidget *ReportDesignerWindow::parameterTable() const
{
    return queryEditor_->parameterTable();
}

QLineEdit *ReportDesignerWindow::captionEdit() const
{
    return columnPanel_->captionEdit();
}

// Fills the toolbar and binds the shortcuts. The slots are lambdas without parameters, which
// leaves out the checked flag that triggered carries.
void ReportDesignerWindow::buildActions()
{
    auto *bar = new QToolBar(this);
    bar->setObjectName(u"tlbDesigner"_s);
    bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    const auto add = [&](const QString &name, const QString &text, QKeySequence keys,
                         auto slot) {
        auto *action = new QAction(text, this);
        action->setObjectName(name);
        action->setShortcut(keys);
        action->setShortcutContext(Qt::WindowShortcut);
        connect(action, &QAction::triggered, this, slot);
        bar->addAction(action);
        // Added to the window as well as to the bar, so the shortcut does not hang on the toolbar
        // alone.
        addAction(action);
        return action;
    };
    add(u"actSalvar"_s, u"Salvar"_s, QKeySequence::Save, [this] { save(); });
    add(u"actSalvarComo"_s, u"Salvar como..."_s, QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S),
        [this] { saveAs(); });
    add(u"actExcluir"_s, u"Excluir relatório"_s, QKeySequence(), [this] { removeDefinition(); });
    bar->addSeparator();
    // A statement typed and not yet committed becomes a step before the stack moves.
    QUndoStack *stack = document_->undoStack();
    // With an uncommitted statement, Ctrl+Z first makes it the newest step and then takes back
    // that step, not the one before it.
    QAction *undo = add(u"actDesfazer"_s, u"Desfazer"_s, QKeySequence(Qt::CTRL | Qt::Key_Z),
                        [this, stack] {
                            queryEditor_->commitSql();
                            stack->undo();
                        });
    // A statement committed here is a new step, and a push on the stack discards the steps that
    // could be redone; in that case there is nothing left to redo.
    QAction *redo = add(u"actRefazer"_s, u"Refazer"_s, QKeySequence(Qt::CTRL | Qt::Key_Y),
                        [this, stack] {
                            queryEditor_->commitSql();
                            stack->redo();
                        });
    // setShortcuts() replaces the key given to add(), so Ctrl+Y has to be listed again beside
    // Ctrl+Shift+Z.
    redo->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_Y),
                        QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)});
    connect(stack, &QUndoStack::canUndoChanged, undo, &QAction::setEnabled);
    connect(stack, &QUndoStack::canRedoChanged, redo, &QAction::setEnabled);
    // The stack reports changes of state only, so the state at the start, nothing to undo or redo,
    // is set by hand.
    undo->setEnabled(false);
    redo->setEnabled(false);
    bar->addSeparator();
    add(u"actNovaColuna"_s, u"Nova coluna"_s, QKeySequence(Qt::CTRL | Qt::Key_Insert), [this] {
        // The new column goes to the right of the chosen one: with column 2 chosen, at is 3. With
        // none chosen selectedColumn() is -1, at is 0 and the column goes to the end.
        const int at = bandView_->selectedColumn() + 1;
        document_->insertColumn(at > 0 ? at : document_->columnCount(),
                                QJsonObject{{u"field"_s, u"CAMPO"_s},
                                            {u"caption"_s, u"Nova coluna"_s},
                                            {u"width"_s, 30}});
        // The count now includes the new column: appended to four columns it has index 4, which is
        // columnCount() - 1.
        bandView_->selectColumn(at > 0 ? at : document_->columnCount() - 1);
    });
    add(u"actVerificar"_s, u"Verificar"_s, QKeySequence(Qt::Key_F9), [this] { checkStatements(); });
    add(u"actTestar"_s, u"Testar"_s, QKeySequence(Qt::Key_F5), [this] { test(); });
}

// Builds the panels for the report's title, the columns, the groups and the charts, each working
// on the shared document. Must run after the band view exists.
QWidget *ReportDesignerWindow::buildProperties()
{
    auto *panel = new QWidget(this);
    auto *layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);

    auto *report = new QGroupBox(u"Relatório"_s, panel);
    auto *reportForm = new QFormLayout(report);
    title_ = new QLineEdit(report);
    title_->setObjectName(u"edtTitulo"_s);
    reportForm->addRow(u"&Título"_s, title_);
    // An empty title is ignored and the document keeps its own; refresh() puts that back in the
    // field once the field has lost the focus.
    connect(title_, &QLineEdit::editingFinished, this, [this] {
        const QString title = title_->text().trimmed();
        if (title.isEmpty())
            return;
        // A pasted line break or tab would reach the file; the field goes back to the title.
        if (const QString problem = reportTitleProblem(title); !problem.isEmpty()) {
            showStatus(problem, true);
            title_->setText(document_->title());
            return;
        }
        document_->setTitle(title);
    });
    layout->addWidget(report);

    columnPanel_ = new DesignerColumnPanel(*document_, *bandView_, panel);
    layout->addWidget(columnPanel_);
    groupPanel_ = new DesignerGroupPanel(*document_, *bandView_, panel);
    layout->addWidget(groupPanel_);
    chartEditor_ = new ReportChartEditor(*document_, panel);
    layout->addWidget(chartEditor_);
    layout->addStretch(1);
    return panel;
}

// On failure the message goes to error, which may be null, and the view is left without a new
// selection or refresh.
bool ReportDesignerWindow::open(const QString &file, QString *error)
{
    ReportError loadError;
    if (!document_->load(file, &loadError)) {
        if (error)
            *error = loadError.message;
        return false;
    }
    // Chosen before refresh(), which shows the selected column in its panel.
    bandView_->selectColumn(0);
    refresh();
    return true;
}

// Runs after each change of the document, so it must not change the document itself, or it would
// call itself again through the changed signal.
void ReportDesignerWindow::refresh()
{
    const QString title = document_->title();
    setWindowTitle(u"%1%2 - Editor de relatório"_s.arg(title, document_->isModified() ? u" *"_s
                                                                                          : QString()));
    // A title being typed is left alone; any change elsewhere would otherwise overwrite it
    // halfway.
    if (!title_->hasFocus())
        title_->setText(title);
    queryEditor_->refresh();
    groupPanel_->refresh();
    chartEditor_->refresh();
    columnPanel_->showColumn(bandView_->selectedColumn());
    queryEditor_->refreshParameters();
    refreshTotalsWarning();
}

// Measures the totals with the fonts of the PDF output and marks the columns whose totals do not
// fit, in the label and in the band view.
void ReportDesignerWindow::refreshTotalsWarning()
{
    // The fonts are loaded once and kept only when loading succeeds; after a failure each later
    // refresh tries again.
    if (!metrics_) {
        auto metrics = std::make_unique<PdfFontMetrics>();
        QString error;
        if (!metrics->load(&error)) {
            // Without the fonts the printed widths are unknown; the run reports the fonts.
            totalsWarning_->hide();
            return;
        }
        metrics_ = std::move(metrics);
    }
    // A definition that does not load, as can happen halfway through an edit, leaves the list
    // empty, which also clears the marks of the last good state.
    const ReportLoadResult loaded = document_->definition();
    QList<ReportNarrowTotal> narrow;
    if (loaded.ok())
        narrow = reportNarrowTotals(loaded.definition, *metrics_);
    QList<int> columns;
    for (const ReportNarrowTotal &n : std::as_const(narrow))
        columns.append(n.column);
    bandView_->setNarrowTotals(columns);
    const QString warning = reportNarrowTotalsWarning(loaded.definition, narrow);
    totalsWarning_->setText(warning);
    totalsWarning_->setVisible(!warning.isEmpty());
}

// An empty style sheet returns the line to the default colour, so a message after an error does
// not stay red.
void ReportDesignerWindow::showStatus(const QString &text, bool error)
{
    status_->setText(text);
    status_->setStyleSheet(error ? u"color: #b00000;"_s : QString());
}

// Also called when there is no problem: the query editor gets each result, so it can follow the
// newest check, and the status line then reports success.
void ReportDesignerWindow::showProblem(const ReportStatementProblem &problem)
{
    queryEditor_->showProblem(problem);
    showStatus(problem.ok() ? u"A consulta foi verificada sem erros."_s : problem.message,
               !problem.ok());
}

// Checks the definition first and the database second: without a valid definition there are no
// statements to send. The outcome is both shown and returned, so callers need not report it again.
ReportStatementProblem ReportDesignerWindow::checkStatements()
{
    queryEditor_->commitSql();
    ReportStatementProblem problem;
    const ReportLoadResult loaded = document_->definition();
    if (!loaded.ok()) {
        problem.message = loaded.error.message;
    } else if (!database_) {
        problem.message = u"Não há banco de dados configurado para verificar a consulta."_s;
    } else {
        problem = checkReportStatements(loaded.definition, *database_);
    }
    showProblem(problem);
    return problem;
}

// Returns true only when the file was written; closeEvent() relies on that to decide whether the
// window may close.
bool ReportDesignerWindow::save()
{
    // Needed even though checkStatements() commits too, because that call is skipped when no
    // database is configured.
    queryEditor_->commitSql();
    if (database_) {
        const ReportStatementProblem problem = checkStatements();
        // A database that cannot be reached does not stop the save; a statement it refuses does.
        if (!problem.ok() && problem.query >= 0)
            return false;
    }
    QString error;
    if (!document_->save(&error)) {
        showStatus(error, true);
        return false;
    }
    // Filled in by one arg() call with two values, so a percent sign followed by a digit in the
    // first path is not taken for a placeholder.
    showStatus(u"Gravado em '%1'; a versão anterior ficou em '%2'."_s.arg(
                   document_->fileName(),
                   QFileInfo(ReportDesignerDocument::previousVersionOf(document_->fileName()))
                       .fileName()),
               false);
    emit saved(document_->title());
    return true;
}

// Asks for a title and writes the document to the store under it. Cancelling the prompt returns
// false without a message.
bool ReportDesignerWindow::saveAs()
{
    queryEditor_->commitSql();
    const std::optional<QString> title =
        prompts.askText(u"Salvar como"_s, u"Informe o título da cópia:"_s, document_->title());
    if (!title)
        return false;
    QString error;
    if (!document_->saveAs(store_, *title, &error)) {
        showStatus(error, true);
        return false;
    }
    // The file name and title are read after the copy succeeded, when the document already stands
    // for the copy.
    showStatus(u"Cópia gravada em '%1'."_s.arg(document_->fileName()), false);
    emit saved(document_->title());
    return true;
}

// Anything but an explicit yes keeps the file, including closing the prompt.
bool ReportDesignerWindow::removeDefinition()
{
    if (prompts.ask(u"Excluir o relatório \"%1\"? O arquivo '%2' será apagado."_s.arg(
                        document_->title(), QFileInfo(document_->fileName()).fileName()),
                    QMessageBox::Yes | QMessageBox::No) != QMessageBox::Yes)
        return false;
    QString error;
    if (!document_->remove(&error)) {
        showStatus(error, true);
        return false;
    }
    emit removed();
    // This passes through closeEvent(), which finds that the file no longer exists and so does not
    // offer to save the changes of a deleted report.
    close();
    return true;
}

// Runs the report as it stands in the editor, saved or not. The callback gets a shared copy of its
// own, so edits made during the run do not reach it; with no callback set nothing happens.
void ReportDesignerWindow::test()
{
    queryEditor_->commitSql();
    const ReportLoadResult loaded = document_->definition();
    if (!loaded.ok()) {
        showStatus(loaded.error.message, true);
        return;
    }
    if (onTest)
        onTest(std::make_shared<const ReportDefinition>(loaded.definition));
}

void ReportDesignerWindow::closeEvent(QCloseEvent *event)
{
    // Committed before isModified() is asked, so a statement just typed counts as a change and is
    // not lost without a question.
    queryEditor_->commitSql();
    if (document_->isModified() && QFileInfo::exists(document_->fileName())) {
        const auto answer = prompts.ask(
            u"O relatório \"%1\" foi alterado. Salvar as alterações?"_s.arg(document_->title()),
            QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel);
        // Save closes the window only if the save worked: when a statement is refused or the file
        // cannot be written, the window stays open with the reason in the status line. Discard
        // goes on to close without writing.
        if (answer == QMessageBox::Cancel || (answer == QMessageBox::Save && !save())) {
            event->ignore();
            return;
        }
    }
    event->accept();
}
