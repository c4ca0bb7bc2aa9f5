#pragma once
// The dialog behind the list picker (PesquisaLista, many rows marked) and the lookup button
// (TBtnPesquisa, one row chosen), over an open dataset. It shows the dataset's visible fields as
// columns, the first screenful at once, further rows as they scroll into view, and a search box
// that filters in the database (a query) or in memory (anything else), off the user-interface
// thread for a query: the newest keystroke wins and the dialog never waits on the database.
//
// Keyboard: typing in the list searches; Down from the search box goes to the list; Space
// marks the current row; Home and End go to the first and last row; Enter confirms; Esc cancels. Ctrl+V (or "Colar códigos") marks the
// pasted codes that exist and lists the ones that do not. "Marcar todos"/"Desmarcar todos" act on
// the rows the search shows, however many, without reading them into widgets; over every row,
// "Marcar todos" is a state and the keys are read only on confirm. A paste's note goes away at the
// next change of the marks.
//
// The children carry object names for tests and tools: edtPesquisa, cbbModo, cbbColuna,
// grdLista, lblContagem, lblAviso, btnMarcarTodos, btnDesmarcarTodos, btnColar, btnOk,
// btnCancelar.
#include "MarkedKeys.h"
#include "PickerStatement.h"
#include "pickers_export.h"

#include <QDialog>
#include <memory>

class TDataSet;
class TField;

class OMV_PICKERS_EXPORT PickerDialog : public QDialog
{
    Q_OBJECT
public:
    enum class Mode { Single, Multiple };

    // dataSet must be open and stay so while the dialog lives; keyField is one of its fields.
    // Raises EDatabaseError when a query's rows cannot be reached by the dialog.
    PickerDialog(TDataSet &dataSet, TField &keyField, const QString &title, Mode mode,
                 QWidget *parent = nullptr);
    ~PickerDialog() override;

    // Multiple: the keys marked when the dialog opens. Those the dataset does not have are
    // unmarked once checked, and the dialog says how many; they stay in the caller's string
    // unless the user confirms.
    void setSelection(const QStringList &keys);
    // Multiple: marks the rows whose field starts with text (a data flag such as IDMARCADO).
    void markRowsWhere(const QString &fieldName, const QString &text);
    // The marked keys, in the order marked. After "Marcar todos" over every row they are read
    // from the database when the dialog is confirmed (until then this is empty), and only those a
    // selection string can hold are kept (see selectionString).
    QStringList selectedKeys() const;
    // Those keys as a selection list string (",K1,K2,"), written as they are read.
    QString selectionText() const;
    // How many keys of the incoming selection do not exist; -1 while not checked yet.
    qsizetype droppedKeys() const;

    // Multiple: marks those of codes that the dataset has, looked up as a paste is (in the
    // database for a query), and notes the others; notFoundCodes() lists them once the lookup
    // has ended (isBusy() false). The paste of Ctrl+V runs this on the clipboard's codes.
    void markCodes(const QStringList &codes);
    QStringList notFoundCodes() const;
    // Multiple: unmarks every row, whatever the search shows.
    void clearMarks();
    // The last error the dialog's reading of rows reported (its note says it too); empty when
    // none. A key lookup that failed reports its codes as not found and this as the reason.
    QString failure() const;

    // How long the search waits after a keystroke for the next one (120 ms unless set).
    void setSearchPause(int milliseconds);

    // Starts with a search on one field (by the start of its text) instead of every row.
    void setInitialSearch(const QString &text, const QString &fieldName);
    // Single: the chosen row's values in result-column order; empty when none was chosen.
    QVariantList chosenRow() const;

    // Runs work that waits on a worker (mark all, paste, the selection check) to its end: for
    // tests and for a caller about to read the marks without the user.
    bool isBusy() const;

    void accept() override;
    // Also drops a confirmation still waiting for work to end.
    void reject() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Private;
    std::unique_ptr<Private> d;

    void buildUi(const QString &title);
    void startSearch();
    void runSearch();
    void markAll(bool mark);
    void pasteCodes();
    void updateCount();
    void workStarted();
    void workFinished();
    void setNote(const QString &text);
    void marksEdited();
    void readMarkedKeys();
    void markUnmarkedRows(const PickerSearch &search);
    void markInSlices(std::shared_ptr<const QStringList> keys, qsizetype from);
    void chooseCurrent();
};
