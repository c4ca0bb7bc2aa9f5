#pragma once
// The single-choice lookup button: a speed button (it takes no focus) tied to a field and a data
// source. A click runs, in order: OnBeforePesq (a failure, or cancel set to true, stops the
// search); opening the data source's dataset if it is closed (an open one is kept and rewound);
// the empty-list text (MsgVazio) when it has no row; the chooser, which shows the rows and, when
// the user picks one, leaves the dataset on it and returns true; then OnAfterPesq, with the
// dataset on the chosen record. The button writes nothing into its field: OnAfterPesq does.
// Every failure reaches the application's default handler; none leaves the click.
//
// The chooser is the lookup dialog (PickerDialog, single choice) unless one is installed with
// SetChooser. The dialog shows the first screenful at once and searches in the database; the row
// chosen there is found in the dataset by the values of all its fields, so the after-search reads
// that very row.
//
// PesqChave: with a field that holds a code, the search starts on the key column (CampoChave,
// else the dataset's first field) by the start of the typed code, so the list opens on that code
// and its neighbours; the user may change the search as usual. An installed chooser instead gets
// the dataset on the record whose key equals the field's Text (the first record when none does).
#include "pickers_export.h"

#include <vcl/TDataSource.h>
#include <vcl/TSpeedButton.h>

#include <QPointer>
#include <functional>

class TDataSet;
class TEdit;

using TBeforePesqEvent = std::function<void(TObject *sender, bool &cancel)>;

class OMV_PICKERS_EXPORT TBtnPesquisa : public TSpeedButton
{
    Q_OBJECT
public:
    // Shows the button's dataset (already open, not empty) and returns whether the user picked a
    // record, the dataset then being on it.
    using Chooser = std::function<bool(TBtnPesquisa &button)>;

    explicit TBtnPesquisa(QWidget *parent = nullptr);
    ~TBtnPesquisa() override;

    // The field the search is for. F4 or Alt+Down in it runs the search, as a click does, while
    // the button is enabled.
    TEdit *Campo() const;
    void SetCampo(TEdit *campo);
    // The title of the lookup dialog.
    QString Titulo() const { return titulo_; }
    void SetTitulo(const QString &titulo) { titulo_ = titulo; }
    TDataSource *DataSource() const;
    void SetDataSource(TDataSource *dataSource);
    // The dataset of the data source, or null.
    TDataSet *DataSet() const;
    // Shown instead of the dialog when the dataset has no row; a generic text while empty.
    QString MsgVazio() const { return msgVazio_; }
    void SetMsgVazio(const QString &text) { msgVazio_ = text; }
    bool PesqChave() const { return pesqChave_; }
    void SetPesqChave(bool pesqChave) { pesqChave_ = pesqChave; }
    QString CampoChave() const { return campoChave_; }
    void SetCampoChave(const QString &fieldName) { campoChave_ = fieldName; }

    // An empty chooser restores the default one.
    void SetChooser(Chooser chooser);

    // The search, as a click by the user runs it.
    void Click() override;

    TBeforePesqEvent OnBeforePesq;
    TNotifyEvent OnAfterPesq;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Opens, checks and positions the dataset and asks the chooser; true when a record was chosen.
    bool choose();
    bool lookupDialog();
    QString keyFieldName() const;

    QPointer<TEdit> campo_;
    QString titulo_;
    QPointer<TDataSource> dataSource_;
    QString msgVazio_;
    bool pesqChave_ = false;
    QString campoChave_;
    Chooser chooser_;
};
