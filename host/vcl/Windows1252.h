#pragma once
// Texts as the classic screens hold them: bytes of the Windows-1252 code page, compared ordinally
// (byte by byte, case-sensitive, a proper prefix first), as the VCL's string comparison does.
// A character without a Windows-1252 form becomes '?' (0x3F), the default character of the
// classic conversion; its best-fit replacements ("Ā" as "A") are not reproduced.
#include "vcl_export.h"

#include <QByteArray>
#include <QString>

// The Windows-1252 bytes of text. *ok, when given, is false when some character had no form.
OMV_VCL_EXPORT QByteArray toWindows1252(const QString &text, bool *ok = nullptr);

// Negative, zero or positive as a sorts before, with or after b by their Windows-1252 bytes.
OMV_VCL_EXPORT int CompareStr(const QString &a, const QString &b);
