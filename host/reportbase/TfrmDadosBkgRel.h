#pragma once
// The host's base report screen: report choice, the report buttons, the keyed messages, the
// report designer dialog and the options list. A report screen derives from it, puts its filters
// into grbDadosRel and overrides the handlers below, calling the base handler of the same name.
// The base binds OnCreate, OnActivate, OnClose and the buttons' OnClick to these virtual
// handlers, so an override is what runs. Closing destroys the screen (FormClose sets caFree):
// hold it through a QPointer.
#include "FilterSummary.h"
#include "reportbase_export.h"

#include <vcl/TForm.h>
#include <vcl/VclTypes.h>

#include <QDate>
#include <QList>
#include <memory>

class QMenu;
class ReportActions;
class TBevel;
class TClientDataSet;
class TComboBox;
class TGroupBox;
class TLabel;
class TMessages;
class TPanel;
class TReportDesignerDialog;
class TSaveDialog;
class TSpeedButton;
class TStringList;
struct ReportParametersResult;
struct TfrmDadosBkgRelPrivate;

class OMV_REPORTBASE_EXPORT TfrmDadosBkgRel : public TForm
{
    Q_OBJECT
public:
    explicit TfrmDadosBkgRel(QWidget *parent = nullptr);
    ~TfrmDadosBkgRel() override;

    // Tag 99 on a control means "keep as the screen set it": when the base screen restores saved
    // options it leaves such a control alone (a derived screen puts it on fields that the
    // environment fills, such as the branch in per-branch mode). The base reads it only there.
    static constexpr int TagKeepOnRestore = 99;

    // The options list: name=value lines that sbtSaveOpcClick stores and sbtLoadOpcClick
    // restores. A derived screen writes its own names before calling the base save, and reads
    // them after the base load.
    TStringList &Opcoes();
    const TStringList &Opcoes() const;

    // Saved options (TfrmDadosBkgRel_options.cpp): named sets of the filter controls' state and
    // the Opcoes() lines, in the file of this user and screen (SavedOptions.h). The save and load
    // buttons ask for the set in a small dialog; these do the work without asking. Each returns
    // false after telling the user why (a damaged file, a set that is not there), leaving the
    // screen as it was. A restore runs no radio click handler (FilterControlsState.h).
    QString OptionsFile() const;
    // Empty: the default file for the screen code of lblCodTela.
    void SetOptionsFile(const QString &path);
    bool SaveOptionSet(const QString &name, bool makeDefault, bool relativeDates,
                       QDate today = QDate::currentDate());
    // An empty name restores the default set (or the only one).
    bool LoadOptionSet(const QString &name, QDate today = QDate::currentDate());
    // The set that the next press of the load button restores without asking (the host's batch
    // mode names it on its command line); that press clears it. The press runs as always,
    // through the derived screen's override.
    void SetOptionSetToLoad(const QString &name);
    // Controls of grbDadosRel that saved options neither store nor restore: a derived screen
    // names those whose state describes something the options do not keep, so a loaded set
    // never shows a state the screen cannot back. The controls must live as long as the screen.
    void LeaveOutOfSavedOptions(const QList<QWidget *> &controls);
    // When the screen opens (after its create handlers; not in the host's unattended batch mode)
    // the default set is restored as a press of the load button would restore it, and the main
    // window's status bar names it. The text last shown there, empty when none.
    QString StatusText() const;

    // Bound to OnCreate, OnActivate and OnClose. Overrides call the base first.
    virtual void FormCreate(TObject *sender);
    virtual void FormActivate(TObject *sender);
    // Sets action to caFree: the screen is destroyed once the close has run; caNone when an open
    // designer's unsaved changes were kept (the user cancelled its question).
    virtual void FormClose(TObject *sender, TCloseAction &action);

    // Bound to the report buttons. Overrides call the base LAST (after their own checks), except
    // sbtLoadOpcClick, whose override calls the base FIRST. Print, preview and save-as run the
    // chosen report (ReportActions); report edit opens the designer on it (ReportActions::editReport).
    // The options load aborts (silently) when nothing was restored (cancelled, no sets, a damaged
    // file), so an override does not read a list never restored.
    virtual void sbtPrintClick(TObject *sender);
    virtual void sbtPreviewClick(TObject *sender);
    virtual void sbtSalvarComoClick(TObject *sender);
    virtual void sbtReportEditClick(TObject *sender);
    virtual void sbtSaveOpcClick(TObject *sender);
    virtual void sbtLoadOpcClick(TObject *sender);

    // Report actions: the report list, save-as, preview and print (ReportActions).
    ReportActions *reportActions() const { return actions_; }
    // The filters as the page header, the XLSX "Filtros" sheet and the HTML head show them, for
    // a report whose parameters the binding filled as bound says (FilterSummary.h): only what
    // the report's queries received is described.
    QString DescribeFilters(const ReportParametersResult &bound) const;
    // The hook behind it: the screen's filters as summary entries, each marked applied when the
    // queries received the parameter groups that carry it (bound.received). Which groups carry
    // which filter is the derived screen's knowledge, so it overrides this. By default the filter
    // groups of grbDadosRel, taken as applied whenever the report received any parameter.
    virtual QList<FilterSummaryEntry> FilterSummaryEntries(
        const ReportParametersResult &bound) const;

    // The inherited components; each one's objectName is its member name.
    TLabel *lblCodTela = nullptr;          // screen code
    TPanel *panMenu = nullptr;             // top bar with the report buttons
    TLabel *lblCodRel = nullptr;           // in panMenu: the code report definitions are kept under
    TSpeedButton *sbtPrint = nullptr;      // in panMenu, like all report buttons: none takes focus
    TSpeedButton *sbtPreview = nullptr;
    TSpeedButton *sbtSalvarComo = nullptr;
    TSpeedButton *sbtReportEdit = nullptr;
    TSpeedButton *sbtSaveOpc = nullptr;
    TSpeedButton *sbtLoadOpc = nullptr;
    TSpeedButton *sbtFechar = nullptr;     // closes the screen
    TGroupBox *grbDadosRel = nullptr;      // report choice and the derived screen's filters
    TPanel *panRelat = nullptr;            // in grbDadosRel: the report choice
    TLabel *lblRelat = nullptr;
    TComboBox *cbbReportNames = nullptr;   // report definitions under lblCodRel's code
    TBevel *bvlSeparator = nullptr;        // in grbDadosRel, below panRelat
    // Keyed messages. The base's own dialogs read "Arq_Rel_Err", "NovoCaption" and
    // "NovoPrompt"; a derived screen that replaces the list keeps these three lines in it.
    TMessages *msgPadrao = nullptr;
    TReportDesignerDialog *rpddPadrao = nullptr;
    TSaveDialog *svdSaveReport = nullptr;
    QMenu *ppmSalvarRelatorio = nullptr;   // the formats of "Salvar como"
    // Background-run configurations; a derived screen adds its index definitions.
    TClientDataSet *cdsConfigThreads = nullptr;

private:
    void applyDefaultOptionSet();
    void buildMenuBar();
    void buildReportChoice();
    void buildComponents();

    std::unique_ptr<TfrmDadosBkgRelPrivate> d;
    QString optionsFile_;
    ReportActions *actions_ = nullptr;
};
