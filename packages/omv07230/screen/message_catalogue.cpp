/*
 * Builds the screen's fixed table of message texts, a fresh list on each call with no state kept.
 * The validators hold no text themselves: they pass a key to fail(), which takes the text from
 * msgPadrao and raises it through MensErro. A key renamed here must therefore be renamed in the
 * validators too.
 */
#include "message_catalogue.h"

using namespace Qt::StringLiterals;

// The texts stand exactly as the screen shows them, closing blanks included (line 24). Several
// keys begin others ("CLIE" / "CLIENTE"): lookups match whole keys only.
QStringList movPedMessageLines()
{
    // No key or text holds a second bar, so each line splits one way. With only the end of the
    // order dates filled, checkDateRange passes "DTINI" to fail(); matching by line start would
    // meet "DTINI>DTFIN" first and report a wrong order instead of a missing date. The two %s of
    // the first text stand for report code, then directory.
    return {
        u"Arq_Rel_Err|O arquivo contendo a definição do relatório de código '%s' não foi encontrado no diretório '%s'."_s,
        u"NovoCaption|Título do relatório"_s,
        u"NovoPrompt|Informe o título do relatório:"_s,
        u"CLIENTE|Cliente"_s,
        u"PRODUTO|Produto"_s,
        u"REPRESENTANTE|Representante"_s,
        u"VENDEDOR|Vendedor"_s,
        u"DATA_INVALIDA|não é uma data válida."_s,
        u"DTINI>DTFIN|Data do pedido inicial deve ser menor ou igual a data do pedido final."_s,
        u"LCliente|Cliente deve ser informado."_s,
        u"LProduto|Produto deve ser informado."_s,
        u"LRepresentante|Representante deve ser informado."_s,
        u"LVendedor|Vendedor deve ser informado."_s,
        u"DTINI|Data do pedido inicial deve ser informada."_s,
        u"DTFIN|Data do pedido final deve ser informada."_s,
        u"MOVIMENTO|Movimento deve ser informado."_s,
        u"VEND|Não há vendedor cadastrado."_s,
        u"PROD|Não há produto cadastrado."_s,
        u"CLIE|Não há cliente cadastrado."_s,
        u"ProdIni_Dv_Inf|Produto inicial deve ser informado."_s,
        u"ProdFin_Dv_Inf|Produto final deve ser informado."_s,
        u"PROINI>PROFINAL|Produto inicial deve ser menor ou igual ao produto final."_s,
        u"Prod_NC|Produto não cadastrado."_s,
        u"INIENTREGA>FINENTREGA|Data de entrega do pedido inicial deve ser menor ou igual a data de entrega do pedido final. "_s,
        u"FILIAL_N_INF|Filial deve ser informada."_s,
        u"FILIAL_N_CAD|Filial não cadastrada."_s,
        u"Ini_Entre_NI|Data de entrega do pedido inicial deve ser informada."_s,
        u"Fin_Entre_NI|Data de entrega do pedido final deve ser informada."_s,
        u"LOCAL_ENTREGA|Local de Entrega"_s,
        u"LOCAL_ENTR_N_CAD|Não há local de entrega cadastrado."_s,
        u"Lista_LocalEntrega|Local de entrega deve ser informado."_s,
    };
}
