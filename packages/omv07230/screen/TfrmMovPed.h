#pragma once
// The "Movimentação de Pedidos" report screen (OMV07230): the order-movement filters over the base
// report screen. Declared once here; its methods live in the folder of their subsystem:
//   screen/      the definition, the message catalogue and the report parameter binding
//   validation/  the validators, the field entry handlers and the report-action gate
//   lookups/     selection lists, saved options, branch and product lookups
//   data/        the queries and the application-server link
//   module/      the lifecycle handlers sit with the launcher's state they change
#include "omv07230_export.h"

#include "data/MovPedQueries.h"
#include "data/MovPedServerLink.h"

#include <reportbase/TfrmDadosBkgRel.h>
#include <vcl/VclTypes.h>

#include <memory>

class TBtnPesquisa;
class TButtonFlat;
class TDateEditPlus;
class TEdit;
class TGroupBox;
class TLabel;
class TMaskEdit;
class TPanel;
class TParams;
class TControl;
class TRadioButton;

// The six queries and their data sources are members under their own names (qryFilial,
// dtsProduto__, ...), over the process's shared data module, which must exist. So are the
// application-server link and its client datasets (netMovePed, cdsParamFilial, cdsLocalEntrega,
// dtsLocalEntrega__, netMovePedBeforeConnect, loadParamFilial, loadLocalEntrega).
class OMV07230_EXPORT TfrmMovPed : public TfrmDadosBkgRel,
                                   public MovPedQueries,
                                   public MovPedServerLink
{
    Q_OBJECT
public:
    explicit TfrmMovPed(QWidget *parent = nullptr);
    ~TfrmMovPed() override;

    // Lifecycle (module/)
    void FormCreate(TObject *sender) override;
    void FormActivate(TObject *sender) override;
    void FormClose(TObject *sender, TCloseAction &action) override;

    // Report parameter binding (screen/parameter_binding.cpp)
    void rpddPadraoBeforeGetQueryParams(TObject *sender, TParams &params, bool &flag);

    // The filters for the outputs (screen/filter_summary.cpp): what the binding sent to the
    // report's queries, with the picked lists counted, each entry by the parameter groups of the
    // binding that carry it.
    QList<FilterSummaryEntry> FilterSummaryEntries(
        const ReportParametersResult &bound) const override;

    // Validators (validation/): each returns when its check passes and raises otherwise.
    void Vd_CdFilial(bool obrigatorio);
    void Vd_Movimento();
    void Vd_Produto(bool obrigatorio, TMaskEdit *medProduto);
    void Vd_Intervalo();
    void Vd_Lista();
    void Vd_DtPedido();
    void Vd_DtEntregaPed();

    // Field entry handlers (validation/)
    void edtCdFilialKeyPress(TObject *sender, QChar &key);
    void edtCdFilialChange(TObject *sender);
    void edtCdFilialExit(TObject *sender);
    void medProdIniChange(TObject *sender);
    void medProdFinalChange(TObject *sender);
    void medProdIniExit(TObject *sender);
    void medProdFinalExit(TObject *sender);
    void depDeExit(TObject *sender);
    void depAteExit(TObject *sender);
    void depEntregaDeExit(TObject *sender);
    void depEntregaAteExit(TObject *sender);

    // Report-action gate (validation/)
    void sbtPrintClick(TObject *sender) override;
    void sbtPreviewClick(TObject *sender) override;
    void sbtSalvarComoClick(TObject *sender) override;
    void sbtReportEditClick(TObject *sender) override;

    // Selection lists (lookups/selection_lists.cpp)
    void habilitaLocalEntrega(bool enable);
    void rbtTClienteClick(TObject *sender);
    void rbtLClienteClick(TObject *sender);
    void rbtLClienteKeyDown(TObject *sender, quint16 &key, TShiftState shift);
    void sbtClienteClick(TObject *sender);
    void rbtTVendedorClick(TObject *sender);
    void rbtLVendedorClick(TObject *sender);
    void rbtLVendedorKeyDown(TObject *sender, quint16 &key, TShiftState shift);
    void sbtVendedorClick(TObject *sender);
    void rbtTLocalEntrCliClick(TObject *sender);
    void rbtListaLocalEntrCliClick(TObject *sender);
    void rbtListaLocalEntrCliKeyDown(TObject *sender, quint16 &key, TShiftState shift);
    void btpLocalEntregaClick(TObject *sender);
    void grbLocalDeEntregaEnter(TObject *sender);

    // Saved options (lookups/saved_options.cpp)
    void sbtSaveOpcClick(TObject *sender) override;
    void sbtLoadOpcClick(TObject *sender) override;

    // Branch and product lookups (lookups/branch_product_lookups.cpp)
    void btnFilialAfterPesq(TObject *sender);
    void btnPesqProdIniBeforePesq(TObject *sender, bool &cancel);
    void btnPesqProdFimBeforePesq(TObject *sender, bool &cancel);
    void btnPesqProdIniAfterPesq(TObject *sender);
    void btnPesqProdFimAfterPesq(TObject *sender);
    void qryProdutoBeforeOpen(TDataSet *dataSet);
    void qryProduto1CDARVPRODGetText(TField *sender, QString &text, bool displayText);
    void qryCliente1NRINSJURCLIEGetText(TField *sender, QString &text, bool displayText);
    void cdsLocalEntregaNRINSJURCLIEGetText(TField *sender, QString &text, bool displayText);

    // Branch panel
    TPanel *panFilial = nullptr;
    TLabel *lblFilial = nullptr;
    TEdit *edtCdFilial = nullptr;
    TBtnPesquisa *btnFilial = nullptr;
    TEdit *edtNmFilial = nullptr;
    // Movement
    TGroupBox *grbMudancaSit = nullptr;
    TRadioButton *rbtLancamento = nullptr;
    TRadioButton *rbtConfirmacao = nullptr;
    TRadioButton *rbtAprovacao = nullptr;
    TRadioButton *rbtLiquidacao = nullptr;
    TRadioButton *rbtCancelamento = nullptr;
    TRadioButton *rbtParcialmente = nullptr;
    // Product range
    TGroupBox *GroupBox1 = nullptr;
    TLabel *lblInicial1 = nullptr;
    TLabel *lblFinal1 = nullptr;
    TMaskEdit *medProdIni = nullptr;
    TMaskEdit *medProdFinal = nullptr;
    TBtnPesquisa *btnPesqProdIni = nullptr;
    TBtnPesquisa *btnPesqProdFim = nullptr;
    TEdit *edtNmProdIni = nullptr;
    TEdit *edtNmProdFim = nullptr;
    // Clients
    TGroupBox *grbCliente = nullptr;
    TRadioButton *rbtTCliente = nullptr;
    TRadioButton *rbtLCliente = nullptr;
    TButtonFlat *sbtCliente = nullptr;
    // Delivery locations
    TGroupBox *grbLocalDeEntrega = nullptr;
    TRadioButton *rbtTLocalEntrCli = nullptr;
    TRadioButton *rbtListaLocalEntrCli = nullptr;
    TButtonFlat *btpLocalEntrega = nullptr;
    // Alphabetical order
    TGroupBox *grbOrdem = nullptr;
    TRadioButton *rbtOrdNao = nullptr;
    TRadioButton *Sim = nullptr;
    // Order dates
    TGroupBox *grbPedido = nullptr;
    TLabel *lblDeEntrega = nullptr;
    TLabel *lblAteEntrega = nullptr;
    TDateEditPlus *depDe = nullptr;
    TDateEditPlus *depAte = nullptr;
    // Delivery dates
    TGroupBox *grbEntrega = nullptr;
    TLabel *Label1 = nullptr;
    TLabel *Label2 = nullptr;
    TDateEditPlus *depEntregaDe = nullptr;
    TDateEditPlus *depEntregaAte = nullptr;
    // Sellers
    TGroupBox *grbVendedor = nullptr;
    TRadioButton *rbtTVendedor = nullptr;
    TRadioButton *rbtLVendedor = nullptr;
    TButtonFlat *sbtVendedor = nullptr;

private:
    void buildDefinition();
    void bindEvents();
    void bindLookupEvents();
    // The product search of a lookup: the parameters of paramBranch from the server, then the
    // statement for the screen's branch.
    void prepareProductSearch(const QString &paramBranch);
    // The checked movement radio (the first in the box's order), or null when none is.
    TRadioButton *checkedMovement() const;
    // The gate's first step: the exit handler of the focused filter field, if any.
    void commitFocusedField();
    // The gate of print, preview and save-as, up to the base handler.
    void validateForReport();
    // The validation protocol: focus (when given), the message by key, MensErro with abort.
    void fail(TControl *focus, const QString &key);
    void checkDateRange(TDateEditPlus *initial, TDateEditPlus *final,
                        const QString &initialMissing, const QString &finalMissing,
                        const QString &wrongOrder);

    bool boPrimeiraAtivacao = false;
};
