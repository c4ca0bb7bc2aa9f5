// The filters in force as the outputs show them (page header, "Filtros" sheet, HTML head), in the
// order the binding reads them: "Filial: 0001 - MATRIZ · Movimento: Confirmação · Clientes: 3
// selecionados · Data do pedido: 01/01/2024 a 31/01/2024". Each part says what the binding sends:
// a list counts only while its "Lista" radio is checked, a date range only when both ends are
// filled. A list is counted through the one helper that knows the selection-string form.
#include "screen/TfrmMovPed.h"

#include "module/Cli_omv07230.h"

#include <components/EmptyString.h>
#include <components/SelectionListString.h>
#include <components/TDateEditPlus.h>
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

QString TfrmMovPed::DescribeFilters() const
{
    QStringList parts;
    const auto add = [&parts](const QString &caption, const QString &value) {
        if (!value.isEmpty())
            parts.append(caption + u": "_s + value);
    };
    const QString branch = edtCdFilial->Text().trimmed();
    const QString branchName = edtNmFilial->Text().trimmed();
    add(u"Filial"_s, branch.isEmpty() || branchName.isEmpty() ? branch
                                                               : branch + u" - "_s + branchName);
    for (const TRadioButton *movement : {rbtLancamento, rbtConfirmacao, rbtAprovacao,
                                         rbtLiquidacao, rbtCancelamento, rbtParcialmente}) {
        if (movement->Checked()) {
            add(u"Movimento"_s, movement->Caption().remove(u'&'));
            break;
        }
    }
    add(u"Produto"_s, range(shown(*medProdIni), shown(*medProdFinal)));
    add(u"Clientes"_s, picked(rbtLCliente->Checked(), Cli_omv07230::stCliente));
    add(u"Locais de entrega"_s,
        picked(rbtListaLocalEntrCli->Checked(), Cli_omv07230::stLocalEntrega));
    add(u"Vendedores"_s, picked(rbtLVendedor->Checked(), Cli_omv07230::stVendedor));
    add(u"Data do pedido"_s, dates(*depDe, *depAte));
    add(u"Data de entrega"_s, dates(*depEntregaDe, *depEntregaAte));
    add(u"Ord. alfabética"_s, rbtOrdNao->Checked() ? u"Não"_s : u"Sim"_s);
    return parts.join(u" · "_s);
}
