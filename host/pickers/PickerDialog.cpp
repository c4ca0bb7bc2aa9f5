/*
 * Runs the picker window: rows come from a source over the dataset, a model shows them in the
 * grid, and the marks live apart from both, so a row can be marked while a search hides it. Edits
 * of the search box go through a short timer to the source, whose signals then refresh the model
 * and the count. Marking many rows, looking up codes and reading keys answer later through
 * callbacks; each raises a busy counter at its start and lowers it once at its end. accept() may
 * therefore run several times for one confirmation: it waits for the counter to reach zero, then
 * for the keys of an all-rows mark, and then closes.
 */
#include "PickerDialog.h"

#include <components/ElidedLabel.h>
#include "MemoryRowSource.h"
#include "PastedCodes.h"
#include "PickerModel.h"
#include "QueryRowSource.h"
#include <components/SelectionListString.h>
#include <components/TADOIBQuery.h>

#include <vcl/EventBinding.h>
#include <vcl/TDataSet.h>
#include <vcl/TField.h>

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// The data's own "marked" flag column travels with the rows but is never shown.
bool isShown(const TField *field)
{
    // The name is compared without regard to case, so a field called "idmarcado" stays hidden too.
    return field->Visible() && field->FieldName().compare(u"IDMARCADO"_s, Qt::CaseInsensitive) != 0;
}

// Fixed to Brazilian grouping whatever the system's locale is: 1234567 reads "1.234.567".
QString number(qint64 n)
{
    return QLocale(QLocale::Portuguese, QLocale::Brazil).toString(n);
}

// Long searches type fast: wait for a short pause before asking the database.
constexpr int SearchPauseMs = 120;

} // namespace

// Everything the dialog keeps between events. The model holds a pointer to marks, and the
// callbacks of the source write here, so this must outlive any reading of rows.
struct PickerDialog::Private
{
    Private(TDataSet &dataSet, TField &keyField, Mode mode)
        : dataSet(dataSet), keyField(keyField), mode(mode)
    {}

    TDataSet &dataSet;
    TField &keyField;
    Mode mode;
    // Owned here, while the model only refers to it.
    std::unique_ptr<PickerRowSource> source;
    // Used in Multiple mode only; the model gets a null pointer for it in Single mode.
    MarkedKeys marks;
    PickerModel *model = nullptr;
    // The grid's columns in order, which are also the choices of the column box and the fields an
    // all-columns search covers.
    QList<TField *> shown;

    QLineEdit *search = nullptr;
    QComboBox *searchMode = nullptr;
    QComboBox *searchColumn = nullptr;
    QTableView *grid = nullptr;
    ElidedLabel *count = nullptr;
    QLabel *note = nullptr;
    QPushButton *markAll = nullptr;
    QPushButton *unmarkAll = nullptr;
    QPushButton *paste = nullptr;
    QPushButton *ok = nullptr;
    QPushButton *cancel = nullptr;
    QTimer pause;

    // Pieces of work still to answer. A counter and not a flag, because a paste can start while
    // the check of the incoming selection is still running.
    int busy = 0;
    // The user has confirmed but work is still running; workFinished() calls accept() again when
    // the counter reaches zero.
    bool acceptWhenIdle = false;
    QStringList notFound;
    QString failure;
    // Stays -1 until the lookup of setSelection() has answered; an empty selection sets 0 at once.
    qsizetype dropped = -1;
    QVariantList chosen;
    bool pasteNote = false; // the note is a paste's outcome, which the next change of marks ends
    // While every row is marked, the selection string read at confirm (a million keys are one
    // string, not a million of them), and the revision of the marks it was read for.
    QString readText;
    // readText counts only while this equals the revision of the marks. Any reader of readText has
    // to check both this and haveRead.
    quint64 readRevision = 0;
    bool haveRead = false;

    bool multiple() const { return mode == Mode::Multiple; }
};

PickerDialog::PickerDialog(TDataSet &dataSet, TField &keyField, const QString &title, Mode mode,
                           QWidget *parent)
    : QDialog(parent), d(std::make_unique<Private>(dataSet, keyField, mode))
{
    setObjectName(mode == Mode::Multiple ? u"dlgPesquisaLista"_s : u"dlgPesquisa"_s);
    for (int i = 0; i < dataSet.FieldCount(); ++i) {
        if (isShown(dataSet.Fields(i)))
            d->shown.append(dataSet.Fields(i));
    }
    // A dataset with no visible field would give a grid without columns, so the key itself is
    // shown.
    if (d->shown.isEmpty())
        d->shown.append(&keyField);
    // A query gets the source that works in the database; any other dataset gets the one in
    // memory. The rest of the dialog uses only their common interface.
    if (auto *query = qobject_cast<TADOIBQuery *>(&dataSet))
        d->source = std::make_unique<QueryRowSource>(*query, keyField);
    else
        d->source = std::make_unique<MemoryRowSource>(dataSet, keyField);
    // The null pointer in Single mode leaves the model without marks.
    d->model = new PickerModel(*d->source, d->shown, d->multiple() ? &d->marks : nullptr, this);
    buildUi(title);

    connect(d->source.get(), &PickerRowSource::countChanged, this, &PickerDialog::updateCount);
    connect(d->source.get(), &PickerRowSource::failed, this, [this](const QString &message) {
        d->failure = message;
        setNote(message);
    });
    // The model reports rows toggled in the grid here, so that these changes also end a paste's
    // note and refresh the count.
    connect(d->model, &PickerModel::marksToggled, this, [this] {
        marksEdited();
        updateCount();
    });
    // Rows may arrive after the window is built or after a search, so this runs on each reset and
    // insertion. It leaves a valid current row alone, so further rows loaded by scrolling don't
    // move the user back to the top.
    const auto currentOnFirstRow = [this] {
        if (!d->grid->currentIndex().isValid() && d->model->rowCount() > 0)
            d->grid->setCurrentIndex(d->model->index(0, 0));
    };
    connect(d->model, &QAbstractItemModel::modelReset, this, currentOnFirstRow);
    connect(d->model, &QAbstractItemModel::rowsInserted, this, currentOnFirstRow);
    // Rows the source already had before the connections were made send no signal, so the first
    // pass is made by hand.
    currentOnFirstRow();
    updateCount();
}

PickerDialog::~PickerDialog()
{
    // The view goes before the model and the source it reads.
    delete d->grid;
    // Cleared so that nothing running later in the destruction finds a dangling pointer.
    d->grid = nullptr;
}

void PickerDialog::buildUi(const QString &title)
{
    setWindowTitle(title);
    resize(600, 440);

    auto *searchLabel = new QLabel(u"&Pesquisar:"_s, this);
    d->search = new QLineEdit(this);
    d->search->setObjectName(u"edtPesquisa"_s);
    d->search->setClearButtonEnabled(true);
    searchLabel->setBuddy(d->search);
    d->searchMode = new QComboBox(this);
    d->searchMode->setObjectName(u"cbbModo"_s);
    d->searchMode->addItems({u"Contém"_s, u"Começa com"_s});
    d->searchColumn = new QComboBox(this);
    d->searchColumn->setObjectName(u"cbbColuna"_s);
    // This entry carries no data, and runSearch() takes the missing field name to mean every shown
    // column.
    d->searchColumn->addItem(u"Todas as colunas"_s);
    for (TField *field : d->shown)
        d->searchColumn->addItem(field->DisplayLabel(), field->FieldName());

    d->grid = new QTableView(this);
    d->grid->setObjectName(u"grdLista"_s);
    d->grid->setModel(d->model);
    d->grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    // The grid's selection is just the current row. The marked rows are kept in marks and have
    // nothing to do with it.
    d->grid->setSelectionMode(QAbstractItemView::SingleSelection);
    d->grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    d->grid->verticalHeader()->hide();
    // One fixed height for all rows spares the view from measuring their contents, which matters
    // with very long lists.
    d->grid->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    d->grid->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    d->grid->horizontalHeader()->setStretchLastSection(true);
    d->grid->setWordWrap(false);
    const int charWidth = fontMetrics().averageCharWidth();
    // Width follows the field's display width, within 60 to 320 pixels. With 7-pixel characters, a
    // width of 10 gives 10 * 7 + 32 = 102; a width of 2 gives 46 and is raised to 60; a width of
    // 50 gives 382 and is cut to 320.
    for (int c = 0; c < d->shown.size(); ++c)
        d->grid->setColumnWidth(c, qBound(60, d->shown.at(c)->DisplayWidth() * charWidth + 32, 320));

    // The count elides rather than widening the window as its numbers grow.
    d->count = new ElidedLabel(this);
    d->count->setObjectName(u"lblContagem"_s);
    d->note = new QLabel(this);
    d->note->setObjectName(u"lblAviso"_s);
    d->note->setWordWrap(true);
    d->note->setTextInteractionFlags(Qt::TextSelectableByMouse);
    d->note->hide();

    auto *top = new QHBoxLayout;
    top->addWidget(searchLabel);
    top->addWidget(d->search, 1);
    top->addWidget(d->searchMode);
    top->addWidget(d->searchColumn);

    const auto button = [this](const QString &name, const QString &text) {
        auto *b = new QPushButton(text, this);
        b->setObjectName(name);
        // Buttons in a QDialog are auto-default unless told otherwise, and Enter would click one
        // of them. Here Enter belongs to eventFilter(), which confirms.
        b->setAutoDefault(false);
        return b;
    };
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(d->count, 1);
    // In Single mode these three buttons are not created and their pointers stay null.
    if (d->multiple()) {
        d->markAll = button(u"btnMarcarTodos"_s, u"&Marcar todos"_s);
        d->unmarkAll = button(u"btnDesmarcarTodos"_s, u"&Desmarcar todos"_s);
        d->paste = button(u"btnColar"_s, u"Co&lar códigos"_s);
        d->paste->setToolTip(u"Marca os códigos copiados (um por linha, ou separados por vírgula, "
                             u"ponto e vírgula ou espaço) (Ctrl+V)"_s);
        bottom->addWidget(d->markAll);
        bottom->addWidget(d->unmarkAll);
        bottom->addWidget(d->paste);
        connect(d->markAll, &QPushButton::clicked, this, [this] { markAll(true); });
        connect(d->unmarkAll, &QPushButton::clicked, this, [this] { markAll(false); });
        connect(d->paste, &QPushButton::clicked, this, &PickerDialog::pasteCodes);
    }
    d->ok = button(u"btnOk"_s, u"OK"_s);
    d->cancel = button(u"btnCancelar"_s, u"Cancelar"_s);
    bottom->addWidget(d->ok);
    bottom->addWidget(d->cancel);
    connect(d->ok, &QPushButton::clicked, this, &PickerDialog::accept);
    connect(d->cancel, &QPushButton::clicked, this, &PickerDialog::reject);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(d->grid, 1);
    layout->addWidget(d->note);
    layout->addLayout(bottom);

    d->pause.setSingleShot(true);
    d->pause.setInterval(SearchPauseMs);
    connect(&d->pause, &QTimer::timeout, this, &PickerDialog::runSearch);
    connect(d->search, &QLineEdit::textChanged, this, &PickerDialog::startSearch);
    connect(d->searchMode, &QComboBox::currentIndexChanged, this, &PickerDialog::startSearch);
    connect(d->searchColumn, &QComboBox::currentIndexChanged, this, &PickerDialog::startSearch);
    connect(d->grid, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex &index) {
        if (d->multiple())
            d->model->toggle(index.row());
        else
            chooseCurrent();
    });
    // The grid and the search box would handle Enter, Space, Down and typed characters themselves,
    // so the dialog sees their keys first.
    d->grid->installEventFilter(this);
    d->search->installEventFilter(this);
    d->grid->setFocus();
}

void PickerDialog::startSearch()
{
    // Starting a running timer begins its wait anew. With 120 ms, keystrokes at 0, 50 and 100 ms
    // lead to one search, at 220 ms.
    d->pause.start();
}

void PickerDialog::runSearch()
{
    // Enter and setInitialSearch() come here without waiting for the timer; left running, it would
    // repeat the same search.
    d->pause.stop();
    PickerSearch search;
    search.text = d->search->text();
    search.prefix = d->searchMode->currentIndex() == 1;
    const QString column = d->searchColumn->currentData().toString();
    if (!column.isEmpty()) {
        search.columns = {column};
    } else {
        for (TField *field : d->shown)
            search.columns.append(field->FieldName());
    }
    // With no current row, the first row of the new result becomes current when it arrives,
    // instead of whatever row now has the old number.
    d->grid->setCurrentIndex({});
    guardedCall([&] { d->source->setSearch(search); });
    updateCount();
}

void PickerDialog::setSearchPause(int milliseconds)
{
    d->pause.setInterval(qMax(0, milliseconds));
}

void PickerDialog::setInitialSearch(const QString &text, const QString &fieldName)
{
    // Each of the changes below would otherwise start the pause timer and bring a second search
    // after the direct one at the end.
    QSignalBlocker blockText(d->search);
    QSignalBlocker blockMode(d->searchMode);
    QSignalBlocker blockColumn(d->searchColumn);
    int column = d->searchColumn->findData(fieldName);
    // The field may be one the grid does not show, so it is not yet in the box. It is added with
    // its label, or with the bare name when the dataset has no such field.
    if (column < 0) {
        TField *field = d->dataSet.FindField(fieldName);
        d->searchColumn->addItem(field ? field->DisplayLabel() : fieldName, fieldName);
        column = d->searchColumn->count() - 1;
    }
    d->searchColumn->setCurrentIndex(column);
    // Entry 1 is "Começa com", which runSearch() reads as a prefix search.
    d->searchMode->setCurrentIndex(1);
    d->search->setText(text);
    runSearch();
}

// The keys are marked at once, so the window opens with them, and checked afterwards. With A, B
// and C given and only A and C found, B loses its mark and dropped becomes 1.
void PickerDialog::setSelection(const QStringList &keys)
{
    for (const QString &key : keys)
        d->marks.insert(key);
    d->model->marksChanged();
    updateCount();
    if (keys.isEmpty()) {
        d->dropped = 0;
        return;
    }
    workStarted();
    d->source->findKeys(keys, [this, keys](const QSet<QString> &found) {
        qsizetype dropped = 0;
        for (const QString &key : keys) {
            // Asking marks as well keeps the number honest: a key the user unmarked during the
            // check is not counted, and one given twice counts once.
            if (!found.contains(key) && d->marks.contains(key)) {
                d->marks.drop(key);
                ++dropped;
            }
        }
        d->dropped = dropped;
        if (dropped == 1)
            setNote(u"1 código da seleção anterior não existe mais e será retirado ao confirmar."_s);
        else if (dropped > 1)
            setNote(u"%1 códigos da seleção anterior não existem mais e serão retirados ao "
                    u"confirmar."_s.arg(number(dropped)));
        d->model->marksChanged();
        updateCount();
        workFinished();
    });
}

void PickerDialog::markRowsWhere(const QString &fieldName, const QString &text)
{
    if (!d->dataSet.FindField(fieldName))
        return;
    workStarted();
    // The keys come in batches, so the counter is lowered on the last one only; lowering it
    // earlier would let a waiting confirmation close with part of the marks.
    d->source->collectKeys({text, true, {fieldName}}, [this](const QStringList &keys, bool last) {
        for (const QString &key : keys)
            d->marks.insert(key);
        d->model->marksChanged();
        updateCount();
        if (last)
            workFinished();
    });
}

QStringList PickerDialog::selectedKeys() const
{
    // With every row marked there is no list of keys to return, only the text read at confirm. If
    // the marks have changed since that reading, its revision no longer matches and the result is
    // empty, not outdated.
    if (!d->marks.allRows())
        return d->marks.keys();
    return d->haveRead && d->readRevision == d->marks.revision() ? selectionKeys(d->readText)
                                                                   : QStringList();
}

QString PickerDialog::selectionText() const
{
    if (!d->marks.allRows())
        return selectionString(d->marks.keys());
    return d->haveRead && d->readRevision == d->marks.revision() ? d->readText : QString();
}

qsizetype PickerDialog::droppedKeys() const
{
    return d->dropped;
}

QVariantList PickerDialog::chosenRow() const
{
    return d->chosen;
}

bool PickerDialog::isBusy() const
{
    // A search still waiting in the timer counts as busy, but one already handed to the source
    // does not, because runSearch() leaves the counter alone.
    return d->busy > 0 || d->pause.isActive();
}

// Works on the search the source has now, not on text still waiting in the timer. Without a
// search, unmarking clears everything and marking sets the all-rows state. With one, the keys of
// the found rows are collected and changed one by one, except when all rows are already in the
// marked state.
void PickerDialog::markAll(bool mark)
{
    const PickerSearch search = d->source->search();
    if (!mark && search.text.trimmed().isEmpty()) {
        clearMarks();
        return;
    }
    marksEdited();
    // Every row: kept as a state, the keys are read only when the selection is confirmed.
    if (mark && search.text.trimmed().isEmpty() && d->marks.markAllRows()) {
        d->model->marksChanged();
        updateCount();
        return;
    }
    // Under the all-rows state just the few exceptions among the found rows need work, so
    // collecting every found key here would be wasted.
    if (mark && d->marks.allRows()) {
        markUnmarkedRows(search);
        return;
    }
    // Makes room once instead of growing batch by batch. It is an upper bound: 300 marked and 500
    // found reserve 800, even if some rows are in both.
    if (mark && d->source->countKnown())
        d->marks.reserve(d->marks.size() + d->source->rowCount());
    workStarted();
    d->source->collectKeys(search, [this, mark](const QStringList &keys, bool last) {
        for (const QString &key : keys) {
            if (mark)
                d->marks.insert(key);
            else
                d->marks.remove(key);
        }
        d->model->marksChanged();
        updateCount();
        if (last)
            workFinished();
    });
}

void PickerDialog::markUnmarkedRows(const PickerSearch &search)
{
    // Every row is marked but some: the worker looks among the keys for the few unmarked, so
    // the window never handles the million that are marked already.
    const MarkedKeys::Expansion marks = d->marks.expansion();
    // Shared by the two callbacks below: the first fills the list, the second hands it on. Neither
    // the list nor the copy of the marks belongs to the dialog, so the first callback touches no
    // dialog state.
    const auto unmarked = std::make_shared<QStringList>();
    workStarted();
    d->source->takeKeys(
        search,
        [marks, unmarked](QString key) {
            if (!marks.isMarked(key))
                unmarked->append(std::move(key));
            return true;
        },
        [this, unmarked](const QString &error) {
            // After an error the list may be incomplete, so none of it is marked; the counter must
            // still be lowered, or OK would wait forever.
            if (!error.isEmpty()) {
                workFinished();
                return;
            }
            // The counter stays raised until markInSlices() has done its last slice.
            markInSlices(unmarked, 0);
        });
}

void PickerDialog::markInSlices(std::shared_ptr<const QStringList> keys, qsizetype from)
{
    // In slices, so marking many again leaves the window served between them.
    constexpr qsizetype Slice = 20000;
    // For 45000 keys the calls cover 0 to 20000, 20000 to 40000 and 40000 to 45000. An empty list
    // gives to = 0 and goes straight to workFinished().
    const qsizetype to = qMin(from + Slice, keys->size());
    for (qsizetype i = from; i < to; ++i)
        d->marks.insert(keys->at(i));
    d->model->marksChanged();
    updateCount();
    if (to < keys->size()) {
        // Having the dialog as the timer's context cancels the next slice if the dialog is
        // destroyed first.
        QTimer::singleShot(0, this, [this, keys, to] { markInSlices(keys, to); });
        return;
    }
    workFinished();
}

void PickerDialog::pasteCodes()
{
    const QStringList codes = pastedCodes(QApplication::clipboard()->text());
    if (codes.isEmpty()) {
        setNote(u"A área de transferência não tem códigos para marcar."_s);
        return;
    }
    markCodes(codes);
}

void PickerDialog::markCodes(const QStringList &codes)
{
    // Emptied before the lookup starts, so the codes missing from an earlier one are not taken for
    // this one's result.
    d->notFound.clear();
    workStarted();
    d->source->findKeys(codes, [this, codes](const QSet<QString> &found) {
        QStringList missing;
        for (const QString &code : codes) {
            if (found.contains(code))
                d->marks.insert(code);
            else
                missing.append(code);
        }
        d->notFound = missing;
        // Counts entries of the list given: 5 codes with 2 missing read "3 de 5". The codes found
        // are marked even when others are missing.
        QString text = u"%1 de %2 códigos colados foram marcados."_s.arg(
            number(codes.size() - missing.size()), number(codes.size()));
        if (!missing.isEmpty())
            text += u" Não encontrados (%1): %2"_s.arg(number(missing.size()),
                                                       missing.join(u", "_s));
        setNote(text);
        // Must follow setNote(), which resets the flag.
        d->pasteNote = true;
        d->model->marksChanged();
        updateCount();
        workFinished();
    });
}

QStringList PickerDialog::notFoundCodes() const
{
    return d->notFound;
}

// Does not stop work already running: a lookup that answers later still adds its marks. A caller
// that wants exactly its own marks waits for isBusy() to end first, as PesquisaListaKeys does.
void PickerDialog::clearMarks()
{
    marksEdited();
    d->marks.clear();
    d->model->marksChanged();
    updateCount();
}

QString PickerDialog::failure() const
{
    return d->failure;
}

void PickerDialog::updateCount()
{
    // A negative total means it is not known yet and shows as "…".
    const qint64 total = d->source->totalCount();
    const QString totalText = total >= 0 ? number(total) : u"…"_s;
    const bool searching = !d->source->search().text.trimmed().isEmpty();
    const QString found = d->source->countKnown() ? number(d->source->rowCount()) : u"…"_s;
    QString text;
    if (d->multiple()) {
        // Has to come before size(), since in the all-rows state the number of marks depends on
        // the number of rows. For 20 marks, 1500 rows and 37 found the label reads "20 de 1.500
        // marcados · 37 encontrados".
        d->marks.setRowCount(total);
        const qsizetype marked = d->marks.size();
        text = u"%1 de %2 marcados"_s.arg(marked >= 0 ? number(marked) : u"…"_s, totalText);
        if (searching)
            text += u" · %1 encontrados"_s.arg(found);
    } else {
        text = searching ? u"%1 de %2"_s.arg(found, totalText) : u"%1 registros"_s.arg(totalText);
    }
    d->count->setText(text);
}

// Called when the user changes marks. Only a paste's note is removed; an error or the notice about
// dropped keys stays.
void PickerDialog::marksEdited()
{
    if (d->pasteNote)
        setNote({});
}

void PickerDialog::setNote(const QString &text)
{
    // Any new note replaces the paste's, so the flag falls here and markCodes() raises it again
    // for its own.
    d->pasteNote = false;
    d->note->setText(text);
    d->note->setToolTip(text);
    d->note->setVisible(!text.isEmpty());
}

void PickerDialog::workStarted()
{
    ++d->busy;
}

void PickerDialog::workFinished()
{
    if (d->busy > 0)
        --d->busy;
    if (d->busy == 0 && d->acceptWhenIdle) {
        // Lowered before the call, because accept() may raise it again when it still has to read
        // the keys.
        d->acceptWhenIdle = false;
        accept();
    }
}

void PickerDialog::chooseCurrent()
{
    const QModelIndex current = d->grid->currentIndex();
    // The source may have no values for the row; the dialog then stays open and nothing is chosen.
    const QVariantList *row = current.isValid() ? d->source->row(current.row()) : nullptr;
    if (!row)
        return;
    d->chosen = *row;
    // Calls the base class directly: the dialog's own accept() leads back here in Single mode.
    QDialog::accept();
}

void PickerDialog::accept()
{
    if (!d->multiple()) {
        chooseCurrent();
        return;
    }
    if (d->busy > 0) {
        // Mark all, a paste or the check of the incoming keys is still running: confirm after.
        d->acceptWhenIdle = true;
        d->ok->setEnabled(false);
        setNote(u"Aguarde: concluindo a marcação…"_s);
        return;
    }
    // Reached with all rows marked. The first pass starts the reading and returns; when that ends,
    // workFinished() calls accept() again, the revision matches and the dialog closes. If the
    // marks changed during the reading, the revisions differ and the keys are read once more.
    if (d->marks.allRows() && !(d->haveRead && d->readRevision == d->marks.revision())) {
        d->acceptWhenIdle = true;
        d->ok->setEnabled(false);
        readMarkedKeys();
        return;
    }
    // An earlier pass may have disabled the button while it waited.
    d->ok->setEnabled(true);
    QDialog::accept();
}

void PickerDialog::reject()
{
    // Work still running will lower the counter later; with the flag down, that can no longer
    // confirm a cancelled dialog.
    d->acceptWhenIdle = false;
    if (d->ok)
        d->ok->setEnabled(true);
    QDialog::reject();
}

// Builds the text in three parts: the keys the expansion puts before the rows, the row keys it
// keeps, and those it puts after. The worker writes to the shared text, and the dialog takes it
// over only in the final callback.
void PickerDialog::readMarkedKeys()
{
    // Every row is marked: read the rows' keys on the worker and write the selection there too,
    // so a million keys never hold up the window.
    struct Read
    {
        QString text;
    };
    const auto read = std::make_shared<Read>();
    const MarkedKeys::Expansion expansion = d->marks.expansion();
    // Taken together with the expansion, before the reading starts, so it names the exact state of
    // the marks that the text describes.
    const quint64 revision = d->marks.revision();
    for (const QString &key : expansion.before())
        appendSelectionKey(read->text, key);
    // Used to reserve the text once, at the first key: with 1000 expected keys and a first key of
    // 6 characters, (1000 + 16) * (6 + 1) = 7112 characters are added. The number may be unknown,
    // hence the test for more than zero.
    const qsizetype expected = d->marks.size();
    setNote(u"Aguarde: lendo os códigos marcados…"_s);
    workStarted();
    d->source->takeKeys(
        {},
        [read, expansion, expected](QString key) {
            // Room for the whole string at the first key, keys being mostly of one length.
            if (read->text.capacity() < expected && expected > 0)
                read->text.reserve(read->text.size() + (expected + 16) * (key.size() + 1));
            if (expansion.keeps(key))
                appendSelectionKey(read->text, key);
            return true;
        },
        [this, read, expansion, revision](const QString &error) {
            if (!error.isEmpty()) {
                // The note says why (the source's failure); the user may try again.
                d->acceptWhenIdle = false;
                // The flag above has to be down before workFinished(); otherwise that would call
                // accept(), which would start the failed reading again without end.
                d->ok->setEnabled(true);
                workFinished();
                return;
            }
            for (const QString &key : expansion.after())
                appendSelectionKey(read->text, key);
            d->readText = std::move(read->text);
            d->readRevision = revision;
            d->haveRead = true;
            // Another message may have replaced this one during the reading, and that one must
            // stay.
            if (d->note->text() == u"Aguarde: lendo os códigos marcados…"_s)
                setNote({});
            workFinished(); // confirms, or reads again when the marks changed meanwhile
        });
}

// Returning true keeps the key from the widget. Keys not handled here go on to it as usual.
bool PickerDialog::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return QDialog::eventFilter(watched, event);
    auto *key = static_cast<QKeyEvent *>(event);
    const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
    if (watched == d->search) {
        if (key->key() == Qt::Key_Down || key->key() == Qt::Key_PageDown) {
            d->grid->setFocus();
            if (!d->grid->currentIndex().isValid() && d->model->rowCount() > 0)
                d->grid->setCurrentIndex(d->model->index(0, 0));
            return true;
        }
        if (enter) {
            // Enter can come before the pause is over, so the typed text is searched first. That
            // search clears the current row, so in Single mode a row is chosen only if the result
            // has already made one current.
            if (d->pause.isActive())
                runSearch();
            accept();
            return true;
        }
        // The search box edits its text with every other key.
        return false;
    }
    if (watched == d->grid) {
        if (enter) {
            accept();
            return true;
        }
        // End and Home go to the last and first row, as Ctrl+End and Ctrl+Home do.
        if ((key->key() == Qt::Key_End || key->key() == Qt::Key_Home) &&
            key->modifiers() == Qt::NoModifier && d->model->rowCount() > 0) {
            const int row = key->key() == Qt::Key_End ? d->model->rowCount() - 1 : 0;
            // Keeps the user's column. Without a current cell column() is -1, so column 0 is used.
            const int column = qMax(0, d->grid->currentIndex().column());
            d->grid->setCurrentIndex(d->model->index(row, column));
            d->grid->scrollTo(d->grid->currentIndex());
            return true;
        }
        if (d->multiple() && key->key() == Qt::Key_Space && key->modifiers() == Qt::NoModifier) {
            d->model->toggle(d->grid->currentIndex().row());
            return true;
        }
        if (d->multiple() && key->matches(QKeySequence::Paste)) {
            pasteCodes();
            return true;
        }
        const QString text = key->text();
        // "a" counts, while Space, control characters and combinations with Ctrl or Alt do not,
        // which leaves shortcuts to the grid and the dialog.
        const bool printable = !text.isEmpty() && text.at(0).isPrint() && !text.at(0).isSpace() &&
                               !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
        if (printable) {
            // Typing in the list searches.
            d->search->setFocus();
            // Inserting changes the text, which starts the pause timer as typing in the box does.
            // The key ends here, so the view's own keyboard search does not also move the current
            // row.
            d->search->insert(text);
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}
