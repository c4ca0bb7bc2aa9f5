#pragma once
// The screen's keyed messages: the whole list that msgPadrao holds, key "|" text, in order.
#include "omv07230_export.h"

#include <QStringList>

OMV07230_EXPORT QStringList movPedMessageLines();
