#pragma once
// Texts as the classic screens hold them: bytes of the Windows-1252 code page, compared ordinally
// (byte by byte, case-sensitive, a proper prefix first), as the VCL's string comparison does.
// A character without a Windows-1252 form becomes '?' (0x3F), the default character of the
// classic conversion; its best-fit replacements ("Ā" as "A") are not reproduced.
// The one table of the code page: the PDF writer's WinAnsi text uses it too.
#include "vcl_export.h"

#include <QByteArray>
#include <QString>
#include <optional>

// The Windows-1252 bytes of text. *ok, when given, is false when some character had no form.
OMV_VCL_EXPORT QByteArray toWindows1252(const QString &text, bool *ok = nullptr);

// The byte of one character (a code point), or nullopt when the code page has none. Control
// characters map to themselves, as in Latin-1; U+0080..U+009F have no byte.
OMV_VCL_EXPORT std::optional<unsigned char> windows1252Byte(char32_t c);

// The character of one byte; 0 for the five unassigned codes (0x81, 0x8D, 0x8F, 0x90, 0x9D).
OMV_VCL_EXPORT char32_t fromWindows1252(unsigned char byte);

// Negative, zero or positive as a sorts before, with or after b by their Windows-1252 bytes.
OMV_VCL_EXPORT int CompareStr(const QString &a, const QString &b);
