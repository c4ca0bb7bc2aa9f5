#include "TfrmDadosBkgRel.h"

#include "FilterSummary.h"
#include "ReportActions.h"
#include "ReportButtonGlyphs.h"
#include "TfrmDadosBkgRel_p.h"

#include <components/TMessages.h>
#include <reports/ReportQueryParameters.h>
#include <reports/TReportDesignerDialog.h>
#include <vcl/Exceptions.h>
#include <vcl/TApplication.h>
#include <vcl/TBevel.h>
#include <vcl/TClientDataSet.h>
#include <vcl/TComboBox.h>
#include <vcl/TGroupBox.h>
#include <vcl/TLabel.h>
#include <vcl/TMainForm.h> // TApplication.h needs it complete
#include <vcl/TPanel.h>
#include <vcl/TSaveDialog.h>
#include <vcl/TSpeedButton.h>
#include <vcl/VclFont.h>

#include <QAction>
#include <QKeySequence>
#include <QMenu>
#include <QScopeGuard>
#include <QShortcut>

using namespace Qt::StringLiterals;

namespace {

// The base layout, in pixels at 96 pixels per inch. A derived screen resizes the parts it needs
// (panMenu, grbDadosRel, panRelat, bvlSeparator, cbbReportNames) to its own width.
constexpr int formWidth = 642;
constexpr int menuHeight = 27;
constexpr int dataHeight = 320;
constexpr int buttonLeft = 4;
constexpr int buttonTop = 2;
constexpr int buttonWidth = 23;
constexpr int buttonHeight = 22;
constexpr int codeLabelWidth = 56;

template<class T>
T *named(QWidget *parent, const QString &name)
{
    auto *widget = new T(parent);
    widget->setObjectName(name);
    return widget;
}

// The buttons take no focus (the report gate reads which field had it), so the keyboard reaches
// each through a shortcut of the screen, shown in its hint. The shortcut presses the button as
// the mouse would: a disabled button does nothing.
TSpeedButton *reportButton(TPanel *bar, const QString &name, int index, const QString &caption,
                           ReportGlyph glyph, const QKeySequence &keys)
{
    auto *button = named<TSpeedButton>(bar, name);
    button->SetBounds(buttonLeft + index * buttonWidth, buttonTop, buttonWidth, buttonHeight);
    button->SetFlat(true);
    button->SetCaption(caption);
    button->SetHint(caption + u" ("_s + keys.toString(QKeySequence::NativeText) + u')');
    button->SetShowHint(true);
    auto *shortcut = new QShortcut(keys, bar->window());
    shortcut->setObjectName(u"sc"_s + name);
    shortcut->setContext(Qt::WidgetWithChildrenShortcut);
    QObject::connect(shortcut, &QShortcut::activated, button, [button] {
        if (button->isEnabled())
            button->click();
    });
    const QPixmap normal = reportGlyph(glyph);
    button->SetGlyph(normal, disabledGlyph(normal));
    return button;
}

} // namespace

TfrmDadosBkgRel::TfrmDadosBkgRel(QWidget *parent)
    : TForm(parent), d(std::make_unique<TfrmDadosBkgRelPrivate>())
{
    setObjectName(u"frmDadosBkgRel"_s);
    SetCaption(u"Relatório"_s);
    SetFormStyle(fsMDIChild);
    SetBorderStyle(bsSingle);
    setFont(msSansSerif(-11));
    SetClientSize(formWidth, menuHeight + dataHeight);

    buildMenuBar();
    buildReportChoice();
    buildComponents();
    actions_ = new ReportActions(*this);

    // Virtual dispatch: the derived screen's override is what these reach.
    OnCreate = [this](TObject *sender) {
        FormCreate(sender);
        applyDefaultOptionSet();
    };
    OnActivate = [this](TObject *sender) { FormActivate(sender); };
    OnClose = [this](TObject *sender, TCloseAction &action) { FormClose(sender, action); };
    // A run's connection is opened while the derived screen's checks run (ReportActions::
    // openAhead); one that no run took when the handler ends is closed. Save-as opens it only
    // with its file already given: a file dialog first would hold it while the user chooses.
    sbtPrint->OnClick = [this](TObject *sender) {
        const auto dropUnused = qScopeGuard([this] { actions_->dropAhead(); });
        actions_->openAhead();
        sbtPrintClick(sender);
    };
    sbtPreview->OnClick = [this](TObject *sender) {
        const auto dropUnused = qScopeGuard([this] { actions_->dropAhead(); });
        actions_->openAhead();
        sbtPreviewClick(sender);
    };
    sbtSalvarComo->OnClick = [this](TObject *sender) {
        const auto dropUnused = qScopeGuard([this] { actions_->dropAhead(); });
        if (actions_->hasSaveTarget())
            actions_->openAhead();
        sbtSalvarComoClick(sender);
    };
    sbtReportEdit->OnClick = [this](TObject *sender) { sbtReportEditClick(sender); };
    sbtSaveOpc->OnClick = [this](TObject *sender) { sbtSaveOpcClick(sender); };
    sbtLoadOpc->OnClick = [this](TObject *sender) { sbtLoadOpcClick(sender); };
    sbtFechar->OnClick = [this](TObject *) { Close(); };
}

TfrmDadosBkgRel::~TfrmDadosBkgRel() = default;

void TfrmDadosBkgRel::buildMenuBar()
{
    panMenu = named<TPanel>(this, u"panMenu"_s);
    panMenu->SetBounds(0, 0, formWidth, menuHeight);
    panMenu->SetBevels(bvNone, bvRaised);

    int index = 0;
    sbtPrint = reportButton(panMenu, u"sbtPrint"_s, index++, u"Imprimir"_s, ReportGlyph::Print,
                            QKeySequence(Qt::CTRL | Qt::Key_P));
    sbtPreview = reportButton(panMenu, u"sbtPreview"_s, index++, u"Visualizar"_s,
                              ReportGlyph::Preview, QKeySequence(Qt::Key_F5));
    sbtSalvarComo = reportButton(panMenu, u"sbtSalvarComo"_s, index++, u"Salvar como"_s,
                                 ReportGlyph::SaveAs, QKeySequence(Qt::CTRL | Qt::Key_S));
    sbtReportEdit = reportButton(panMenu, u"sbtReportEdit"_s, index++, u"Editar relatório"_s,
                                 ReportGlyph::ReportEdit, QKeySequence(Qt::CTRL | Qt::Key_E));
    sbtSaveOpc = reportButton(panMenu, u"sbtSaveOpc"_s, index++, u"Salvar opções"_s,
                              ReportGlyph::SaveOptions,
                              QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S));
    sbtLoadOpc = reportButton(panMenu, u"sbtLoadOpc"_s, index++, u"Carregar opções"_s,
                              ReportGlyph::LoadOptions,
                              QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_O));
    sbtFechar = reportButton(panMenu, u"sbtFechar"_s, index++, u"Fechar"_s, ReportGlyph::Close,
                             QKeySequence(Qt::CTRL | Qt::Key_W));

    // The two codes at the right end of the bar: report code, then screen code.
    lblCodRel = named<TLabel>(panMenu, u"lblCodRel"_s);
    lblCodRel->SetAutoSize(false);
    lblCodRel->SetBounds(formWidth - 2 * (codeLabelWidth + 4), 7, codeLabelWidth, 13);
    lblCodRel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    // On the form, not in panMenu, but drawn over the bar's right end.
    lblCodTela = named<TLabel>(this, u"lblCodTela"_s);
    lblCodTela->SetAutoSize(false);
    lblCodTela->SetBounds(formWidth - codeLabelWidth - 4, 7, codeLabelWidth, 13);
    lblCodTela->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
}

void TfrmDadosBkgRel::buildReportChoice()
{
    grbDadosRel = named<TGroupBox>(this, u"grbDadosRel"_s);
    grbDadosRel->SetBounds(0, menuHeight, formWidth, dataHeight);

    panRelat = named<TPanel>(grbDadosRel, u"panRelat"_s);
    panRelat->SetBounds(2, 10, formWidth - 4, 30);
    panRelat->SetBevels(bvNone, bvNone);

    lblRelat = named<TLabel>(panRelat, u"lblRelat"_s);
    lblRelat->SetCaption(u"Relatório"_s);
    lblRelat->SetAutoSize(false);
    lblRelat->SetBounds(4, 8, codeLabelWidth, 13);

    cbbReportNames = named<TComboBox>(panRelat, u"cbbReportNames"_s);
    cbbReportNames->SetBounds(4 + codeLabelWidth + 4, 4, formWidth - 4 - codeLabelWidth - 16, 21);
    lblRelat->setBuddy(cbbReportNames);

    bvlSeparator = named<TBevel>(grbDadosRel, u"bvlSeparator"_s);
    bvlSeparator->SetBounds(2, 42, formWidth - 4, 2);
    // Built before any filter of a derived screen, the report choice comes first in the tab
    // order of grbDadosRel.
}

void TfrmDadosBkgRel::buildComponents()
{
    msgPadrao = new TMessages(this);
    msgPadrao->setObjectName(u"msgPadrao"_s);
    msgPadrao->SetLines({
        u"Arq_Rel_Err|O arquivo contendo a definição do relatório de código '%s' não foi "
        u"encontrado no diretório '%s'."_s,
        u"NovoCaption|Título do relatório"_s,
        u"NovoPrompt|Informe o título do relatório:"_s,
    });

    rpddPadrao = new TReportDesignerDialog(this);
    rpddPadrao->setObjectName(u"rpddPadrao"_s);

    svdSaveReport = new TSaveDialog(this);
    svdSaveReport->setObjectName(u"svdSaveReport"_s);
    svdSaveReport->SetTitle(u"Salvar relatório"_s);
    svdSaveReport->SetFilter(u"PDF (*.pdf)|*.pdf|Planilha (*.xlsx)|*.xlsx|"
                             u"CSV separado por ponto e vírgula (*.csv)|*.csv|"
                             u"Página HTML (*.html)|*.html;*.htm"_s);
    svdSaveReport->SetDefaultExt(u"pdf"_s);

    ppmSalvarRelatorio = new QMenu(this);
    ppmSalvarRelatorio->setObjectName(u"ppmSalvarRelatorio"_s);
    // Each format carries its file extension; its position matches svdSaveReport's filter.
    const struct
    {
        QString name, caption, extension;
    } formats[] = {
        {u"mniSalvarPDF"_s, u"PDF"_s, u"pdf"_s},
        {u"mniSalvarXLSX"_s, u"Planilha (XLSX)"_s, u"xlsx"_s},
        {u"mniSalvarCSV"_s, u"CSV"_s, u"csv"_s},
        {u"mniSalvarHTML"_s, u"HTML"_s, u"html"_s},
    };
    for (const auto &format : formats) {
        QAction *action = ppmSalvarRelatorio->addAction(format.caption);
        action->setObjectName(format.name);
        action->setData(format.extension);
    }

    cdsConfigThreads = new TClientDataSet(this);
    cdsConfigThreads->setObjectName(u"cdsConfigThreads"_s);
}

TStringList &TfrmDadosBkgRel::Opcoes()
{
    return d->opcoes;
}

const TStringList &TfrmDadosBkgRel::Opcoes() const
{
    return d->opcoes;
}

void TfrmDadosBkgRel::FormCreate(TObject *)
{
    // Every inherited part is built by the constructor; the derived screen has set the report
    // code by now.
    actions_->listReports();
    actions_->attachBackgroundRuns();
}

void TfrmDadosBkgRel::FormActivate(TObject *)
{
    // Nothing of the base depends on activation yet; overrides still call it first.
}

void TfrmDadosBkgRel::FormClose(TObject *, TCloseAction &action)
{
    // A designer open over one of its reports asks about unsaved changes first; keeping them
    // keeps the screen open. Background runs go on either way.
    action = actions_->closeDesigners() ? caFree : caNone;
}

void TfrmDadosBkgRel::sbtPrintClick(TObject *)
{
    actions_->print();
}

void TfrmDadosBkgRel::sbtPreviewClick(TObject *)
{
    actions_->preview();
}

void TfrmDadosBkgRel::sbtSalvarComoClick(TObject *)
{
    actions_->saveAs();
}

QString TfrmDadosBkgRel::DescribeFilters(const ReportParametersResult &bound) const
{
    QList<FilterSummaryEntry> entries = FilterSummaryEntries(bound);
    // A report that received nothing from the event took none of the screen's filters, whatever
    // an entry says.
    if (!bound.receivedAny()) {
        for (FilterSummaryEntry &entry : entries)
            entry.applied = false;
    }
    return describeFilterEntries(entries);
}

QList<FilterSummaryEntry>
TfrmDadosBkgRel::FilterSummaryEntries(const ReportParametersResult &) const
{
    return filterGroupEntries(grbDadosRel, panRelat);
}

void TfrmDadosBkgRel::sbtReportEditClick(TObject *)
{
    actions_->editReport();
}

// sbtSaveOpcClick and sbtLoadOpcClick: TfrmDadosBkgRel_options.cpp
