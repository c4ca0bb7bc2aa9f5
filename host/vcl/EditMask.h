#pragma once
// VCL edit masks ("mask;saveLiterals;blank"): the parsed picture and the pure rules a mask edit
// follows (layout of a value, Text with or without literals, completeness, typing). No widget here.
//
// The display text has exactly one character per mask position: a literal as the mask gives it, an
// input position either its character or the blank character. Rules decided here, in VCL's spirit:
// - '_' in the mask is a literal space: it shows as ' ', the cursor skips it, and it is stripped
//   from Text like any literal when the mask says save-literals 0.
// - ':' and '/' are the time and date separators and show as ':' and '/'.
// - A value longer than the mask's positions is cut: the characters past the last position are
//   dropped, as VCL does.
// - Laying a value out does not check the characters against the positions' classes (a stored
//   value is shown as stored); case marks do apply. Typing does check.
// - In a value, a space or the blank character at an input position leaves that position blank.
#include "vcl_export.h"

#include <QChar>
#include <QList>
#include <QString>

class OMV_VCL_EXPORT EditMask
{
public:
    enum class CharClass { Digit, DigitOrSign, Letter, LetterOrDigit, Any };
    enum class CaseConversion { None, Upper, Lower };

    // One display position of the mask.
    struct Position
    {
        bool input = false; // false: a literal, shown as `literal`
        QChar literal;
        CharClass charClass = CharClass::Any;
        bool required = false;
        CaseConversion conversion = CaseConversion::None;
    };

    // The outcome of an edit: the new display text and cursor; `accepted` is false when the key
    // was refused, and then text and cursor are the ones given (the display conformed to the mask).
    struct EditResult
    {
        QString text;
        int cursor = 0;
        bool accepted = false;
    };

    EditMask() = default; // no mask: a plain edit
    explicit EditMask(const QString &editMask);

    QString source() const { return source_; }
    // True when the mask field holds anything; an empty mask means a plain edit.
    bool isMasked() const { return masked_; }
    // Second field: '0' strips literals from Text, anything else (and no field) keeps them.
    bool saveLiterals() const { return saveLiterals_; }
    // Third field's first character; '_' when absent.
    QChar blank() const { return blank_; }
    // '!' in the mask: a short value leaves its optional positions blank at the front, not the end.
    bool leadingBlanks() const { return leadingBlanks_; }
    const QList<Position> &positions() const { return positions_; }
    int length() const { return int(positions_.size()); }
    int inputCount() const;

    // The display of an empty edit: literals, and the blank in every input position.
    QString blankText() const;
    // Display text of a value given in the mask's Text form: without literals when save-literals
    // is 0, with literals in place when it is 1. This is FormatMaskText.
    QString layout(const QString &value) const;
    // Display text from the input characters alone, laid into the input positions in order.
    QString layoutInput(const QString &chars) const;
    // Display text from a full text whose character i belongs to position i (its literals ignored).
    QString layoutFull(const QString &text) const;
    // Any text made to fit the mask: right length, literals in place; input characters kept.
    QString conform(const QString &display) const;

    // VCL Text of a display: textWithoutLiterals when save-literals is 0, else textWithLiterals.
    QString text(const QString &display) const;
    // The input positions without the literals; the unfilled ones at the end dropped (at the
    // start under '!') and those left inside as spaces: "1.__.3__" gives "1  3", so that the
    // text lays back out as the same display.
    QString textWithoutLiterals(const QString &display) const;
    // The entered characters alone, in order: no literals, no unfilled positions.
    QString enteredCharacters(const QString &display) const;
    // The display with literals and with unfilled positions as spaces.
    // Both give an empty text when every input position is blank.
    QString textWithLiterals(const QString &display) const;

    // Every input position blank.
    bool isBlank(const QString &display) const;
    // Every required position filled.
    bool isComplete(const QString &display) const;

    // Whether character c (already case-converted) may stand at input position `position`.
    bool accepts(int position, QChar c) const;
    // c after the case mark in force at `position`.
    QChar convert(int position, QChar c) const;
    // First input position at or after `from`, or -1.
    int nextInput(int from) const;
    // Last input position before `before`, or -1.
    int previousInput(int before) const;

    // Typing in overwrite mode. [selStart, selEnd) is the selection (equal for a bare cursor):
    // a selection is blanked first. The character goes to the first input position at or after
    // selStart and the cursor to the next input position (or the end). It is refused when no
    // input position follows or it does not fit the position's class. A space or the blank
    // character blanks an optional position (a space is a character where the class takes any).
    EditResult typeChar(const QString &display, int selStart, int selEnd, QChar c) const;
    // Backspace: blanks the selection, or the input position before the cursor, which moves there.
    EditResult backspace(const QString &display, int selStart, int selEnd) const;
    // Delete: blanks the selection, or the input position at or after the cursor, and moves the
    // cursor past it, so holding Delete clears the rest of the field.
    EditResult deleteForward(const QString &display, int selStart, int selEnd) const;
    // Paste: the selection is blanked, then each character is typed in turn; a character equal
    // to the literal at the cursor steps over it, a character that does not fit is skipped.
    EditResult paste(const QString &display, int selStart, int selEnd, const QString &chars) const;

private:
    bool isBlankAt(const QString &display, int position) const;
    QString blankRange(const QString &display, int from, int to) const;

    QString source_;
    QList<Position> positions_;
    bool masked_ = false;
    bool saveLiterals_ = true;
    QChar blank_ = u'_';
    bool leadingBlanks_ = false;
};

// VCL's FormatMaskText: `value` laid out through `editMask` as a mask edit would show it (see
// EditMask::layout). With an empty mask the value comes back unchanged.
OMV_VCL_EXPORT QString FormatMaskText(const QString &editMask, const QString &value);
