#pragma once
// The filter summary every output carries (page header, "Filtros" sheet, HTML head): the screen's
// filters as entries, joined in their order by " · ". An entry says its value only when the
// report's queries received it from the binding; a filter set on the screen that the report
// ignores says "não aplicado por este relatório"; one left at "all" that the report ignores is
// left out. When the report received none of the screen's filters (a definition without
// parameters, say), the summary is that one sentence: "Nenhum filtro da tela é aplicado por este
// relatório."
#include "reportbase_export.h"

#include <QList>
#include <QString>

class QWidget;

struct FilterSummaryEntry
{
    QString caption;     // "Clientes"
    QString value;       // as the report receives it ("3 selecionados"); empty: nothing to say
    bool set = false;    // the screen narrows the report with it (a list picked, a range filled)
    bool applied = true; // the report's queries received the parameters that carry it
};

// The summary line of the entries, by the rule above.
OMV_REPORTBASE_EXPORT QString describeFilterEntries(const QList<FilterSummaryEntry> &entries);

// The default entries of a report screen: for each group of the filter area (a group box, or a
// panel named by its first label), in the order they sit on the screen, its caption and what it
// holds: the checked radio button, the filled edits (an editable one starts a new value, joined by
// " a "; one the user cannot type into names the value before it, joined by " - "). Each entry is
// set when it holds something and taken as applied: which parameters carry a group is the derived
// screen's knowledge. "Filial: 0001 - MATRIZ · Movimento: Confirmação".
OMV_REPORTBASE_EXPORT QList<FilterSummaryEntry> filterGroupEntries(const QWidget *filterArea,
                                                                   const QWidget *skip = nullptr);
