/*
 * Gives each query's declared parameters their values, from the dialog's event first and from the
 * definition second, then copies out those the driver's statement names. Queries are handled in
 * order and the first parameter that cannot be resolved ends the work, so a failed result may
 * still hold the queries before it; ok() has to be checked first.
 */
#include "ReportQueryParameters.h"

#include "TReportDesignerDialog.h"

#include <vcl/TParams.h>

#include <algorithm>

using namespace Qt::StringLiterals;

bool ReportParametersResult::received(const QStringList &names) const
{
    // all_of is true for an empty list, so without this test no names at all would count as
    // received.
    if (names.isEmpty())
        return false;
    // One query must have received all the names: if one got A and another got B, asking for both
    // gives false.
    return std::any_of(
        receivedByQuery.begin(), receivedByQuery.end(), [&names](const QStringList &received) {
            return std::all_of(names.begin(), names.end(), [&received](const QString &name) {
                return received.contains(name, Qt::CaseInsensitive);
            });
        });
}

bool ReportParametersResult::receivedAny() const
{
    return std::any_of(receivedByQuery.begin(), receivedByQuery.end(),
                       [](const QStringList &received) { return !received.isEmpty(); });
}

ReportParametersResult bindReportParameters(const ReportDefinition &definition,
                                            const QString &driver, TReportDesignerDialog &dialog)
{
    ReportParametersResult result;
    for (const ReportQueryDef &query : definition.queries) {
        // The event sees the parameters without values, so what it fills can be told from what
        // the definition's own values fill afterwards; the binding only sets, never reads, so
        // the result is the same as giving those values first.
        TParams params;
        for (const ReportParameterDecl &decl : query.parameters)
            params.CreateParam(decl.dataType, decl.name, ptInput);
        bool flag = true;
        dialog.DoBeforeGetQueryParams(params, flag);

        BoundQuery bound;
        bound.statement = query.statementFor(driver);
        QStringList received;
        for (const ReportParameterDecl &decl : query.parameters) {
            // Looked up again by name, since the handler had the whole collection and may have
            // changed it; a parameter no longer there ends in the error below.
            TParam *param = params.FindParam(decl.name);
            // A parameter the handler set to null counts as unset: it falls back to the
            // definition's value and is not listed as received.
            if (param && !param->IsNull()) {
                received.append(decl.name);
                continue;
            }
            if (param && !decl.value.isNull()) {
                param->SetValue(decl.value);
                continue;
            }
            result.error = u"Relatório \"%1\", consulta \"%2\": o parâmetro '%3' ficou sem "
                           u"valor."_s.arg(definition.title, query.name, decl.name);
            return result;
        }
        // The placeholders are those of the statement for this driver. A declared parameter it
        // does not use still needs a value above, but is not bound.
        for (const QString &name : TParams::placeholderNames(bound.statement)) {
            const TParam *param = params.FindParam(name);
            if (!param) {
                result.error = u"Relatório \"%1\", consulta \"%2\": o parâmetro '%3' da consulta "
                               u"não foi declarado."_s.arg(definition.title, query.name, name);
                return result;
            }
            bound.values.append({name, param->boundValue()});
        }
        // Both lists grow together, so the same index means the same query in each.
        result.queries.append(std::move(bound));
        result.receivedByQuery.append(received);
    }
    return result;
}
