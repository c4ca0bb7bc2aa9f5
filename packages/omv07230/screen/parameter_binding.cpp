// The binding of the filters to the parameters of a report query: the only path by which a filter
// reaches a report. Group by group, a group is filled only when the query declares every one of
// its names; otherwise it is left as it was. Nothing here validates, caches or sets a null.
#include "TfrmMovPed.h"

#include "module/Cli_omv07230.h"

#include <components/EmptyString.h>
#include <components/Replicate.h>
#include <components/TDateEditPlus.h>
#include <reports/ExistParam.h>
#include <vcl/TDateTime.h>
#include <vcl/TMaskEdit.h>
#include <vcl/TParams.h>
#include <vcl/TRadioButton.h>
#include <vcl/TEdit.h>

#include <initializer_list>
#include <utility>

using namespace Qt::StringLiterals;
using namespace Cli_omv07230;

namespace {

// Asks for the names in order and stops at the first one the query lacks.
bool declaresAll(const TParams &params, std::initializer_list<QString> names)
{
    for (const QString &name : names) {
        if (!ExistParam(params, name))
            return false;
    }
    return true;
}

// One movement: its radio button, the status digits it reports and the digits it leaves out.
struct Movement
{
    TRadioButton *button;
    QString status;
    QString ignored;
};

// Fills a date range: both ends when both edits hold a date, otherwise date-time 0 on both and
// the "all dates" flag. The flag's kind differs between the two ranges (text or string).
void bindDateRange(TParams &params, const TDateEditPlus *from, const TDateEditPlus *to,
                   const QString &fromName, const QString &toName, const QString &allName,
                   bool allAsString)
{
    if (!declaresAll(params, {fromName, toName, allName}))
        return;
    const bool filled = !EmptyString(from->Text()) && !EmptyString(to->Text());
    TParam *all = params.ParamByName(allName);
    const QString allValue = filled ? QString() : u"T"_s;
    if (filled) {
        params.ParamByName(fromName)->SetAsDateTime(from->GetDate());
        params.ParamByName(toName)->SetAsDateTime(to->GetDate() + TDateTime::endOfDay());
    } else {
        params.ParamByName(fromName)->SetAsDateTime(TDateTime(0));
        params.ParamByName(toName)->SetAsDateTime(TDateTime(0));
    }
    if (allAsString)
        all->SetAsString(allValue);
    else
        all->SetText(allValue);
}

// A list group: the selection string while its "Lista" button is checked, otherwise "all".
void bindList(TParams &params, const QString &listName, const QString &allName, bool listChosen,
              const QString &selection)
{
    params.ParamByName(listName)->SetText(listChosen ? selection : QString());
    params.ParamByName(allName)->SetText(listChosen ? QString() : u"T"_s);
}

} // namespace

void TfrmMovPed::rpddPadraoBeforeGetQueryParams(TObject *, TParams &params, bool &)
{
    // 1 Movement: the first checked button gives both values.
    if (declaresAll(params, {u"P_IDSITATUHIST"_s, u"P_IGNORAR_SITATU"_s})) {
        const Movement movements[] = {
            {rbtLancamento, u"1"_s, u"2345675"_s},  {rbtConfirmacao, u"2"_s, u"134567"_s},
            {rbtAprovacao, u"3"_s, u"124567"_s},    {rbtLiquidacao, u"46"_s, u"12357"_s},
            {rbtCancelamento, u"5"_s, u"123467"_s}, {rbtParcialmente, u"7"_s, u"123456"_s},
        };
        for (const Movement &m : movements) {
            if (m.button->Checked()) {
                params.ParamByName(u"P_IDSITATUHIST"_s)->SetText(m.status);
                params.ParamByName(u"P_IGNORAR_SITATU"_s)->SetText(m.ignored);
                break;
            }
        }
    }

    // 2 Sellers
    if (declaresAll(params, {u"P_VENDEDORLISTA"_s, u"P_VENDEDORTODOS"_s}))
        bindList(params, u"P_VENDEDORLISTA"_s, u"P_VENDEDORTODOS"_s, rbtLVendedor->Checked(),
                 stVendedor);

    // 3 Clients, and within them the delivery locations of the listed clients
    if (declaresAll(params, {u"P_CLIENTELISTA"_s, u"P_CLIENTETODOS"_s})) {
        bindList(params, u"P_CLIENTELISTA"_s, u"P_CLIENTETODOS"_s, rbtLCliente->Checked(),
                 stCliente);
        if (declaresAll(params, {u"P_NRLOCALENTRCLIENTE"_s, u"P_TNRLOCALENTRCLIENTE"_s}))
            bindList(params, u"P_NRLOCALENTRCLIENTE"_s, u"P_TNRLOCALENTRCLIENTE"_s,
                     rbtListaLocalEntrCli->Checked(), stLocalEntrega);
    }

    // 4 Initial product, as typed (also when empty)
    if (declaresAll(params, {u"P_PRODUTOINI"_s}))
        params.ParamByName(u"P_PRODUTOINI"_s)->SetText(medProdIni->Text());

    // 5 Final product, filled on the right with "z" to 10 characters; a longer code goes as it is
    if (declaresAll(params, {u"P_PRODUTOFIN"_s})) {
        const QString code = medProdFinal->Text();
        params.ParamByName(u"P_PRODUTOFIN"_s)
            ->SetText(code + Replicate(u"z"_s, 10 - int(code.size())));
    }

    // 6 Order dates, 7 delivery dates
    bindDateRange(params, depDe, depAte, u"P_PERIODODE"_s, u"P_PERIODOATE"_s,
                  u"P_PERIODOTODOS"_s, false);
    bindDateRange(params, depEntregaDe, depEntregaAte, u"P_ENTREGADE"_s, u"P_ENTREGAATE"_s,
                  u"P_ENTREGATODOS"_s, true);

    // 8 Branch
    if (declaresAll(params, {u"P_CDFILIAL"_s}))
        params.ParamByName(u"P_CDFILIAL"_s)->SetText(edtCdFilial->Text());

    // 9 Alphabetical order
    if (declaresAll(params, {u"P_ORDEM"_s}))
        params.ParamByName(u"P_ORDEM"_s)->SetValue(rbtOrdNao->Checked() ? 1 : 2);
}
