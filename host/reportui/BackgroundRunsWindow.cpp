/*
 * Shows the runs of a queue in a table and keeps it current. Each change the queue signals, and
 * each change of selection, leads to `refresh`, which rewrites the cells from a fresh list, puts
 * the selection back on the same run by its id and then sets which buttons are enabled. The run
 * ids kept in the cells are the only link between a row and its run, so the button handlers look
 * the run up again when clicked.
 */
#include "BackgroundRunsWindow.h"

#include <reports/BackgroundRuns.h>
#include "WindowPlacement.h"

#include <QDesktopServices>
#include <QHBoxLayout>
#include <QHeaderView>
#include <reports/ReportRunCounts.h>

#include <QLocale>
#include <QPushButton>
#include <QTableWidget>
#include <QUrl>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// The order must match both the header labels set in the constructor and the texts built in
// `refresh`, which are indexed by these values. `ColumnCount` stays last, as it is the number of
// columns.
enum Column { Number, Report, State, Result, Parameters, Submitted, ColumnCount };

QString stateWithProgress(const BackgroundRunInfo &run)
{
    QString text = backgroundRunStateText(run.state);
    const bool live = run.state == BackgroundRunState::Queued || run.state == BackgroundRunState::Running;
    if (live && !run.local)
        return text + u" (em outro programa)"_s; // its progress is known to that program only
    // A queued run has no counts to show yet. A finished run shows them even when it is not local,
    // because the return above takes only runs still waiting or running.
    if (run.state == BackgroundRunState::Running || run.state == BackgroundRunState::Done)
        text += u" ("_s + reportRunCounts(run.rows, run.pages) + u')';
    return text;
}

} // namespace

BackgroundRunsWindow::BackgroundRunsWindow(BackgroundRuns &runs, QWidget *parent)
    : QWidget(parent, Qt::Window), runs_(runs)
{
    setObjectName(u"frmExecucoes"_s);
    setWindowTitle(u"Execuções em segundo plano"_s);
    // Closing the window destroys it, so it has to be created with `new`, and a pointer to it is
    // invalid after the close.
    setAttribute(Qt::WA_DeleteOnClose);
    placeWithinScreen(this, QSize(860, 320));

    table_ = new QTableWidget(0, ColumnCount, this);
    table_->setObjectName(u"grdExecucoes"_s);
    table_->setHorizontalHeaderLabels(
        {u"Nº"_s, u"Relatório"_s, u"Situação"_s, u"Arquivo / erro"_s, u"Parâmetros"_s,
         u"Enviado em"_s});
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->setSelectionMode(QAbstractItemView::SingleSelection);
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->verticalHeader()->hide();
    table_->horizontalHeader()->setSectionResizeMode(Result, QHeaderView::Stretch);

    cancel_ = new QPushButton(u"&Cancelar execução"_s, this);
    cancel_->setObjectName(u"btnCancelar"_s);
    open_ = new QPushButton(u"&Abrir arquivo"_s, this);
    open_->setObjectName(u"btnAbrir"_s);
    auto *close = new QPushButton(u"&Fechar"_s, this);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cancel_);
    buttons->addWidget(open_);
    buttons->addWidget(close);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(table_);
    layout->addLayout(buttons);

    connect(cancel_, &QPushButton::clicked, this, &BackgroundRunsWindow::cancelChosen);
    connect(open_, &QPushButton::clicked, this, &BackgroundRunsWindow::openChosen);
    connect(close, &QPushButton::clicked, this, &QWidget::close);
    // A selection change needs only the button states, but goes through the whole `refresh`; the
    // signal blocker in there keeps it from calling itself.
    connect(table_, &QTableWidget::itemSelectionChanged, this, &BackgroundRunsWindow::refresh);
    connect(&runs_, &BackgroundRuns::changed, this, &BackgroundRunsWindow::refresh);
    // Fills the table and disables the buttons that do not apply before the first signal comes.
    refresh();
}

int BackgroundRunsWindow::chosenRun() const
{
    // The current row is -1 when nothing is chosen, which gives the id 0.
    const int row = table_->currentRow();
    const QTableWidgetItem *item = row >= 0 ? table_->item(row, Number) : nullptr;
    return item ? item->data(Qt::UserRole).toInt() : 0;
}

void BackgroundRunsWindow::refresh()
{
    // Taken before the cells are rewritten: afterwards the same row may hold another run's id.
    const int chosen = chosenRun();
    const QList<BackgroundRunInfo> runs = runs_.runs();
    // Resizing the table or moving the current cell would otherwise emit `itemSelectionChanged`
    // and enter this method again halfway through.
    const QSignalBlocker blocker(table_);
    table_->setRowCount(int(runs.size()));
    for (int row = 0; row < runs.size(); ++row) {
        const BackgroundRunInfo &run = runs.at(row);
        // A failed run shows its error even if that is empty, never its file. Any other run shows
        // its file unless it carries an error text, which then takes the place.
        const QString result = run.state == BackgroundRunState::Failed ? run.error
                               : run.error.isEmpty()                    ? run.file
                                                                        : run.error;
        const QStringList texts{QString::number(run.id), run.title, stateWithProgress(run), result,
                                run.fingerprint,
                                QLocale(QLocale::Portuguese, QLocale::Brazil)
                                    .toString(run.submitted, u"dd/MM/yyyy HH:mm:ss"_s)};
        for (int column = 0; column < ColumnCount; ++column) {
            // Existing items are reused and only missing ones created; the table owns them once
            // set.
            auto *item = table_->item(row, column);
            if (!item) {
                item = new QTableWidgetItem;
                table_->setItem(row, column, item);
            }
            item->setText(texts.at(column));
            item->setData(Qt::UserRole, run.id);
        }
        // If run 7 was chosen in row 0 and now stands in row 1, the selection follows it to row 1.
        if (run.id == chosen)
            table_->setCurrentCell(row, 0);
    }
    // Asked again rather than using `chosen`, since that run may no longer be in the list. The
    // pointer is null when there is no such run, and both buttons are then disabled.
    const BackgroundRunInfo *run = runs_.run(chosenRun());
    cancel_->setEnabled(run && run->local && (run->state == BackgroundRunState::Queued ||
                                run->state == BackgroundRunState::Running));
    open_->setEnabled(run && run->state == BackgroundRunState::Done);
}

void BackgroundRunsWindow::cancelChosen()
{
    runs_.cancel(chosenRun());
}

void BackgroundRunsWindow::openChosen()
{
    // Checks only that the run is still there; that it is done is ensured by the button being
    // enabled for that state alone.
    if (const BackgroundRunInfo *run = runs_.run(chosenRun()))
        QDesktopServices::openUrl(QUrl::fromLocalFile(run->file));
}
