#include "ReportQueryParameters.h"

#include "TReportDesignerDialog.h"

#include <vcl/TParams.h>

using namespace Qt::StringLiterals;

ReportParametersResult bindReportParameters(const ReportDefinition &definition,
                                            const QString &driver, TReportDesignerDialog &dialog)
{
    ReportParametersResult result;
    for (const ReportQueryDef &query : definition.queries) {
        TParams params;
        for (const ReportParameterDecl &decl : query.parameters)
            params.CreateParam(decl.dataType, decl.name, ptInput);
        bool flag = true;
        dialog.DoBeforeGetQueryParams(params, flag);

        BoundQuery bound;
        bound.statement = query.statementFor(driver);
        for (const ReportParameterDecl &decl : query.parameters) {
            const TParam *param = params.FindParam(decl.name);
            if (!param || param->IsNull()) {
                result.error = u"Relatório \"%1\", consulta \"%2\": o parâmetro '%3' ficou sem "
                               u"valor."_s.arg(definition.title, query.name, decl.name);
                return result;
            }
        }
        for (const QString &name : TParams::placeholderNames(bound.statement)) {
            const TParam *param = params.FindParam(name);
            if (!param) {
                result.error = u"Relatório \"%1\", consulta \"%2\": o parâmetro '%3' da consulta "
                               u"não foi declarado."_s.arg(definition.title, query.name, name);
                return result;
            }
            bound.values.append({name, param->boundValue()});
        }
        result.queries.append(std::move(bound));
    }
    return result;
}
