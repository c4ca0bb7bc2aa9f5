#pragma once
// SQL_Pesquisa_Produto: the product-search statement for a branch, written into a query.
//
// The branch's IDBLPRCOMEST flag (from PARAMFILIAL) decides which rows of the product tree the
// search offers: "S" blocks the groups, so only products of the last level (CDNVPRODUTO equal to
// :P_CDNVPRODUTO, the number of levels of the product picture) can be picked; any other flag
// (also an empty one, for a branch without a parameters row) offers every level up to
// :P_CDNVPRODUTO, groups included. The statement delivers CDARVPROD, NMPRODUTO and CDPRODUTO
// (ordered by CDARVPROD, CDPRODUTO) and, as CDFILIAL, the branch bound to :P_CDFILIAL that the
// list was made for. Both parameters are declared in every statement and only ever bound; the
// branch code itself is never written into the text. The same text runs on SQLite and
// PostgreSQL (the level column is CHAR(1), compared with the bound number cast to it).
//
// somenteTexto false puts the statement into the query (replacing its lines, which closes it and
// rebuilds its parameters); true only returns it, leaving the query as it is. Returns the
// statement.
#include "querylib_export.h"

#include <QString>

class TADOIBQuery;

OMV_QUERYLIB_EXPORT QString SQL_Pesquisa_Produto(const QString &cdFilial,
                                                 const QString &idBlPrComEst, TADOIBQuery *query,
                                                 bool somenteTexto);
