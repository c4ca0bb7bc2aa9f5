#pragma once
// MensErro: shows text as an error message; with abort true it then raises the silent abort
// (EAbort), so nothing after the call runs. The screens always pass true.
#include "components_export.h"

#include <QString>

OMV_COMPONENTS_EXPORT void MensErro(const QString &text, bool abort);
