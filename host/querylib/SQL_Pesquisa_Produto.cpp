/*
 * Builds the product-search text, whose one variable part is how the level is compared, and puts
 * it into the query unless only the text is wanted. Values stay out of the text and are left to
 * the parameters.
 */
#include "SQL_Pesquisa_Produto.h"

#include <components/TADOIBQuery.h>

#include <QStringList>

using namespace Qt::StringLiterals;

QString SQL_Pesquisa_Produto(const QString &cdFilial, const QString &idBlPrComEst,
                             TADOIBQuery *query, bool somenteTexto)
{
    // The branch reaches the database only through :P_CDFILIAL, bound when the query opens.
    Q_UNUSED(cdFilial);
    // "S" and " s " both block the groups; an empty flag does not.
    const bool onlyLastLevel = idBlPrComEst.trimmed().compare(u"S"_s, Qt::CaseInsensitive) == 0;
    const QStringList lines{
        u"SELECT"_s,
        u"   CDARVPROD, NMPRODUTO, CDPRODUTO,"_s,
        u"   CAST(:P_CDFILIAL AS VARCHAR(4)) AS CDFILIAL"_s,
        u"FROM"_s,
        u"   PRODUTO"_s,
        u"WHERE"_s,
        onlyLastLevel ? u"   CDNVPRODUTO = CAST(:P_CDNVPRODUTO AS CHAR(1))"_s
                      : u"   CDNVPRODUTO <= CAST(:P_CDNVPRODUTO AS CHAR(1))"_s,
        u"ORDER BY"_s,
        u"   CDARVPROD, CDPRODUTO"_s,
    };
    // A null query is allowed: the text is still returned.
    if (query && !somenteTexto)
        query->SQL().SetLines(lines);
    return lines.join(u'\n');
}
