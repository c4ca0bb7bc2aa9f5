#pragma once
// The default description of the filters in force on a report screen: for each group of the
// filter area (a group box, or a panel named by its first label), in the order they sit on the
// screen, its caption and what it holds: the checked radio button, the filled edits (an editable
// one starts a new value, joined by " a "; one the user cannot type into names the value before it,
// joined by
// " - "). Empty groups are left out. "Filial: 0001 - MATRIZ · Movimento: Confirmação · Data do
// Pedido: 01/01/2024 a 31/01/2024".
#include "reportbase_export.h"

#include <QString>

class QWidget;

OMV_REPORTBASE_EXPORT QString describeFilters(const QWidget *filterArea,
                                              const QWidget *skip = nullptr);
