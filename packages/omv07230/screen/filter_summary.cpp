// The screen's filters as the outputs show them (page header, "Filtros" sheet, HTML head), in the
// order the binding reads them, one entry per filter group of the screen (panFilial,
// grbMudancaSit, GroupBox1, grbCliente, grbLocalDeEntrega, grbVendedor, grbPedido, grbEntrega,
// grbOrdem): "Filial: 0001 - MATRIZ · Movimento: Confirmação · Clientes: 3 selecionados · Data do
// pedido: 01/01/2024 a 31/01/2024". Each entry names the parameter groups
// of the binding that carry it and is applied only when a query of the report received one of
// them; its value says what the binding sends: a list counts only while its "Lista" radio is
// checked, a date range only when both ends are filled. A list is counted through the one helper
// that knows the selection-string form.
#include "screen/TfrmMovPed.h"

#include "module/Cli_omv07230.h"

#include <components/EmptyString.h>
#include <components/SelectionListString.h>
#include <components/TDateEditPlus.h>
#include <reportbase/FilterSummary.h>
#include <reports/ReportQueryParameters.h>
#include <vcl/TEdit.h>
#include <vcl/TMaskEdit.h>
#include <vcl/TRadioButton.h>

using namespace Qt::StringLiterals;

namespace {

QString picked(bool list, const QString &selection)
{
    if (!list)
        return u"Todos"_s;
    const qsizetype count = selectionKeys(selection).size();
    if (count == 0)
        return u"nenhum selecionado"_s;
    return count == 1 ? u"1 selecionado"_s : u"%1 selecionados"_s.arg(count);
}

// A mask edit as the user sees it (the product picture's literals), empty when cleared.
QString shown(const TMaskEdit &edit)
{
    return EmptyString(edit.Text()) ? QString() : edit.EditText().trimmed();
}

QString range(const QString &from, const QString &to)
{
    if (!from.isEmpty() && !to.isEmpty())
        return from + u" a "_s + to;
    if (!from.isEmpty())
        return u"a partir de "_s + from;
    return to.isEmpty() ? QString() : u"até "_s + to;
}

// Both ends filled, as the binding requires; otherwise the range is not in force.
QString dates(const TDateEditPlus &from, const TDateEditPlus &to)
{
    if (EmptyString(from.Text()) || EmptyString(to.Text()))
        return {};
    return from.Text() + u" a "_s + to.Text();
}

} // namespace

QList<FilterSummaryEntry>
TfrmMovPed::FilterSummaryEntries(const ReportParametersResult &bound) const
{
    QList<FilterSummaryEntry> entries;
    const auto add = [&entries, &bound](const QString &caption, const QStringList &group,
                                        const QString &value, bool set) {
        entries.append({caption, value, set, bound.received(group)});
    };
    const QString branch = edtCdFilial->Text().trimmed();
    const QString branchName = edtNmFilial->Text().trimmed();
    add(u"Filial"_s, {u"P_CDFILIAL"_s},
        branch.isEmpty() || branchName.isEmpty() ? branch : branch + u" - "_s + branchName,
        !branch.isEmpty());

    const TRadioButton *checked = checkedMovement();
    const QString movement = checked ? checked->Caption().remove(u'&') : QString();
    add(u"Movimento"_s, {u"P_IDSITATUHIST"_s, u"P_IGNORAR_SITATU"_s}, movement,
        !movement.isEmpty());

    // Each end of the product range is a group of its own: say only the ends the report got.
    const QString first = shown(*medProdIni);
    const QString last = shown(*medProdFinal);
    const bool firstReceived = bound.received({u"P_PRODUTOINI"_s});
    const bool lastReceived = bound.received({u"P_PRODUTOFIN"_s});
    entries.append({u"Produto"_s,
                    range(firstReceived ? first : QString(), lastReceived ? last : QString()),
                    !first.isEmpty() || !last.isEmpty(), firstReceived || lastReceived});

    add(u"Clientes"_s, {u"P_CLIENTELISTA"_s, u"P_CLIENTETODOS"_s},
        picked(rbtLCliente->Checked(), Cli_omv07230::stCliente), rbtLCliente->Checked());
    add(u"Locais de entrega"_s, {u"P_NRLOCALENTRCLIENTE"_s, u"P_TNRLOCALENTRCLIENTE"_s},
        picked(rbtListaLocalEntrCli->Checked(), Cli_omv07230::stLocalEntrega),
        rbtListaLocalEntrCli->Checked());
    add(u"Vendedores"_s, {u"P_VENDEDORLISTA"_s, u"P_VENDEDORTODOS"_s},
        picked(rbtLVendedor->Checked(), Cli_omv07230::stVendedor), rbtLVendedor->Checked());

    const QString orderDates = dates(*depDe, *depAte);
    add(u"Data do pedido"_s, {u"P_PERIODODE"_s, u"P_PERIODOATE"_s, u"P_PERIODOTODOS"_s}, orderDates,
        !orderDates.isEmpty());
    const QString deliveryDates = dates(*depEntregaDe, *depEntregaAte);
    add(u"Data de entrega"_s, {u"P_ENTREGADE"_s, u"P_ENTREGAATE"_s, u"P_ENTREGATODOS"_s},
        deliveryDates, !deliveryDates.isEmpty());

    // "Não" is the screen's default order; "Sim" asks the report for one of its own.
    add(u"Ord. alfabética"_s, {u"P_ORDEM"_s}, rbtOrdNao->Checked() ? u"Não"_s : u"Sim"_s,
        !rbtOrdNao->Checked());
    return entries;
}
