/*
 * Parses an edit mask into a list of positions, one per displayed character, each either a literal
 * or an input with its character class and case. The layout methods turn a stored value into the
 * display text, and the text methods turn the display back into a value. The editing methods take
 * the display and the selection and return the new text, the caret and whether the edit was
 * accepted; the object itself keeps no display text. They first pass the display through conform
 * and clamp the selection, so that the positions used afterwards exist in the text. A paste goes
 * through typeChar character by character, so it obeys the same rules as typing.
 */
#include "EditMask.h"

#include <algorithm>

namespace {

// Takes 0 to 9 alone, whereas QChar::isDigit also accepts the digits of other scripts.
bool isAsciiDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

// The picture field ends at the first ';' that no '\' escapes.
qsizetype maskFieldEnd(const QString &editMask)
{
    for (qsizetype i = 0; i < editMask.size(); ++i) {
        if (editMask.at(i) == u'\\')
            ++i;
        else if (editMask.at(i) == u';')
            return i;
    }
    return editMask.size();
}

} // namespace

// Splits the mask into picture, save mark and blank character. With "(99) 0000;0;_" the picture is
// "(99) 0000", literals are not saved and '_' shows an unfilled position. A part that is missing
// or empty leaves its member at its initial value.
EditMask::EditMask(const QString &editMask) : source_(editMask)
{
    const qsizetype end = maskFieldEnd(editMask);
    const QString picture = editMask.left(end);
    if (end < editMask.size()) {
        const QString rest = editMask.mid(end + 1);
        const qsizetype sep = rest.indexOf(u';');
        const QString save = sep < 0 ? rest : rest.left(sep);
        if (!save.isEmpty())
            saveLiterals_ = save.at(0) != u'0';
        // Just one character is taken; whatever follows it is ignored.
        if (sep >= 0 && sep + 1 < rest.size())
            blank_ = rest.at(sep + 1);
    }

    // A case mark takes no position. It holds for the inputs added after it until the next mark:
    // in ">LL<LL" the first two letters go to upper case, the last two to lower.
    CaseConversion conversion = CaseConversion::None;
    auto addInput = [&](CharClass cls, bool required) {
        Position p;
        p.input = true;
        p.charClass = cls;
        p.required = required;
        p.conversion = conversion;
        positions_.append(p);
    };
    auto addLiteral = [&](QChar c) {
        Position p;
        p.literal = c;
        positions_.append(p);
    };

    for (qsizetype i = 0; i < picture.size(); ++i) {
        const QChar c = picture.at(i);
        switch (c.unicode()) {
        case u'\\':
            // A trailing '\' escapes nothing and stands for itself.
            addLiteral(i + 1 < picture.size() ? picture.at(++i) : c);
            break;
        case u'>':
            conversion = CaseConversion::Upper;
            break;
        case u'<':
            // "<>" has to be recognised as a pair. Read singly, '<' would set lower case and '>'
            // then upper case, instead of ending the conversion.
            if (i + 1 < picture.size() && picture.at(i + 1) == u'>') {
                conversion = CaseConversion::None;
                ++i;
            } else {
                conversion = CaseConversion::Lower;
            }
            break;
        // Takes effect for the whole mask, wherever it stands in the picture.
        case u'!':
            leadingBlanks_ = true;
            break;
        case u'_':
            addLiteral(u' ');
            break;
        // Here and below, '0' and the capital letters make a required position, '9', '#' and the
        // small letters an optional one. isComplete and typeChar act on the difference.
        case u'0':
            addInput(CharClass::Digit, true);
            break;
        case u'9':
            addInput(CharClass::Digit, false);
            break;
        case u'#':
            addInput(CharClass::DigitOrSign, false);
            break;
        case u'L':
            addInput(CharClass::Letter, true);
            break;
        case u'l':
            addInput(CharClass::Letter, false);
            break;
        case u'A':
            addInput(CharClass::LetterOrDigit, true);
            break;
        case u'a':
            addInput(CharClass::LetterOrDigit, false);
            break;
        case u'C':
            addInput(CharClass::Any, true);
            break;
        case u'c':
            addInput(CharClass::Any, false);
            break;
        default:
            // ':' and '/' (the time and date separators) and everything else are literals.
            addLiteral(c);
            break;
        }
    }
    // Case marks and '!' alone still make a (literal-free, input-free) mask.
    masked_ = !picture.isEmpty();
}

int EditMask::inputCount() const
{
    return int(std::count_if(positions_.cbegin(), positions_.cend(),
                             [](const Position &p) { return p.input; }));
}

// The display with nothing entered. The other methods start from it and write into the input
// positions, which keeps the literals and the length right.
QString EditMask::blankText() const
{
    QString out;
    out.reserve(positions_.size());
    for (const Position &p : positions_)
        out.append(p.input ? blank_ : p.literal);
    return out;
}

// saveLiterals_ decides how the value is read: with its literals, position by position, or as the
// input characters alone, in order.
QString EditMask::layout(const QString &value) const
{
    if (!masked_)
        return value;
    return saveLiterals_ ? layoutFull(value) : layoutInput(value);
}

// The k-th character goes to the k-th input position. Characters are converted to the position's
// case but not tested with accepts.
QString EditMask::layoutInput(const QString &chars) const
{
    QList<int> targets;
    for (int i = 0; i < length(); ++i) {
        if (positions_.at(i).input)
            targets.append(i);
    }
    if (leadingBlanks_ && chars.size() < targets.size()) {
        // The shortfall is taken from the first optional positions, which stay blank.
        qsizetype shortfall = targets.size() - chars.size();
        // With "!99-00", blank '_' and "123", the inputs are 0, 1, 3 and 4 and one character is
        // short. Position 0 is dropped, giving "_1-23". Required positions are never dropped, so a
        // shortfall larger than the optional ones leaves blanks at the end. erase already returns
        // the next element, hence the advance in the else branch alone.
        for (auto it = targets.begin(); it != targets.end() && shortfall > 0;) {
            if (!positions_.at(*it).required) {
                it = targets.erase(it);
                --shortfall;
            } else {
                ++it;
            }
        }
    }

    QString out = blankText();
    const qsizetype n = std::min(chars.size(), targets.size()); // the rest is cut
    for (qsizetype k = 0; k < n; ++k) {
        const QChar c = chars.at(k);
        const int at = targets.at(k);
        out[at] = (c == u' ' || c == blank_) ? blank_ : convert(at, c);
    }
    return out;
}

// Characters of the text that fall on a literal are ignored and the mask's own literal is shown. A
// short text leaves the remaining inputs blank, a long one is cut.
QString EditMask::layoutFull(const QString &text) const
{
    QString out = blankText();
    const int n = std::min(length(), int(text.size()));
    for (int i = 0; i < n; ++i) {
        if (!positions_.at(i).input)
            continue;
        const QChar c = text.at(i);
        out[i] = (c == u' ' || c == blank_) ? blank_ : convert(i, c);
    }
    return out;
}

// Gives a text of exactly length() characters with the mask's literals in place, whatever the
// length of display. Callers rely on that to index the result by position.
QString EditMask::conform(const QString &display) const
{
    QString out = blankText();
    const int n = std::min(length(), int(display.size()));
    for (int i = 0; i < n; ++i) {
        if (positions_.at(i).input)
            out[i] = display.at(i);
    }
    return out;
}

// A position past the end of the text counts as blank, so callers may pass a display shorter than
// the mask.
bool EditMask::isBlankAt(const QString &display, int position) const
{
    return position >= display.size() || display.at(position) == blank_;
}

QString EditMask::text(const QString &display) const
{
    if (!masked_)
        return display;
    return saveLiterals_ ? textWithLiterals(display) : textWithoutLiterals(display);
}

QString EditMask::textWithoutLiterals(const QString &display) const
{
    // Dropping an unfilled position inside would move the characters after it to other
    // positions, and so make another code of it; it stays as a space.
    const QString shown = conform(display);
    QString out;
    for (int i = 0; i < length(); ++i) {
        if (positions_.at(i).input)
            out.append(shown.at(i));
    }
    // Blanks are trimmed on the side where layoutInput leaves them: at the front with '!',
    // otherwise at the end. With mask "9999", "1_3_" becomes "1 3", and laying that out again
    // restores "1_3_".
    if (leadingBlanks_) {
        qsizetype unfilled = 0;
        while (unfilled < out.size() && out.at(unfilled) == blank_)
            ++unfilled;
        out.remove(0, unfilled);
    } else {
        while (!out.isEmpty() && out.back() == blank_)
            out.chop(1);
    }
    // Has to follow the trimming, which looks for blank_ and would find nothing after the
    // replacement when the blank is not a space.
    out.replace(blank_, u' ');
    return out;
}

// Unlike text, this drops the blanks inside too: "1_3_" gives "13".
QString EditMask::enteredCharacters(const QString &display) const
{
    QString out;
    for (int i = 0; i < length(); ++i) {
        if (positions_.at(i).input && !isBlankAt(display, i))
            out.append(display.at(i));
    }
    return out;
}

QString EditMask::textWithLiterals(const QString &display) const
{
    // Without this test an unfilled display would give a value made of literals and spaces instead
    // of an empty one.
    if (isBlank(display))
        return QString();
    QString out = conform(display);
    for (int i = 0; i < length(); ++i) {
        if (positions_.at(i).input && out.at(i) == blank_)
            out[i] = u' ';
    }
    return out;
}

// Literals do not count as content, so a mask without input positions is blank for any display.
bool EditMask::isBlank(const QString &display) const
{
    if (!masked_)
        return display.isEmpty();
    for (int i = 0; i < length(); ++i) {
        if (positions_.at(i).input && !isBlankAt(display, i))
            return false;
    }
    return true;
}

bool EditMask::isComplete(const QString &display) const
{
    for (int i = 0; i < length(); ++i) {
        const Position &p = positions_.at(i);
        if (p.input && p.required && isBlankAt(display, i))
            return false;
    }
    return true;
}

// Tests the character as given: the case conversion and the meaning of blank_ are left to
// typeChar. Outside the mask and on a literal the answer is false.
bool EditMask::accepts(int position, QChar c) const
{
    if (position < 0 || position >= length() || !positions_.at(position).input)
        return false;
    switch (positions_.at(position).charClass) {
    case CharClass::Digit:
        return isAsciiDigit(c);
    case CharClass::DigitOrSign:
        return isAsciiDigit(c) || c == u'+' || c == u'-';
    case CharClass::Letter:
        return c.isLetter();
    case CharClass::LetterOrDigit:
        return c.isLetter() || isAsciiDigit(c);
    case CharClass::Any:
        // A space is printable, so these positions accept it as a character.
        return c.isPrint();
    }
    return false;
}

QChar EditMask::convert(int position, QChar c) const
{
    if (position < 0 || position >= length())
        return c;
    switch (positions_.at(position).conversion) {
    case CaseConversion::Upper:
        return c.toUpper();
    case CaseConversion::Lower:
        return c.toLower();
    case CaseConversion::None:
        break;
    }
    return c;
}

// The position `from` itself counts; previousInput, by contrast, looks strictly before its
// argument. Both return -1 when there is no input position left.
int EditMask::nextInput(int from) const
{
    for (int i = std::max(from, 0); i < length(); ++i) {
        if (positions_.at(i).input)
            return i;
    }
    return -1;
}

int EditMask::previousInput(int before) const
{
    for (int i = std::min(before, length()) - 1; i >= 0; --i) {
        if (positions_.at(i).input)
            return i;
    }
    return -1;
}

// Needs 0 <= from, to <= length() and a display that reaches `to`. The callers ensure this with
// conform and clampSelection.
QString EditMask::blankRange(const QString &display, int from, int to) const
{
    QString out = display;
    for (int i = from; i < to; ++i) {
        if (positions_.at(i).input)
            out[i] = blank_;
    }
    return out;
}

namespace {

struct Range
{
    int from;
    int to;
};

// The ends may come in either order and lie outside the text: 7 and -1 with length 5 give 0 to 5.
Range clampSelection(int a, int b, int length)
{
    const int from = std::clamp(std::min(a, b), 0, length);
    const int to = std::clamp(std::max(a, b), 0, length);
    return {from, to};
}

} // namespace

EditMask::EditResult EditMask::typeChar(const QString &display, int selStart, int selEnd,
                                        QChar c) const
{
    const QString current = conform(display);
    const Range sel = clampSelection(selStart, selEnd, length());
    // Every refusal returns this, so a rejected key leaves the selected characters in place.
    const EditResult refused{current, sel.from, false};

    // A caret on a literal moves on to the next input: with "(99)" and the caret at 0, the
    // character goes to position 1.
    const int at = nextInput(sel.from);
    if (at < 0 || c.isNull())
        return refused;

    QChar put;
    const Position &p = positions_.at(at);
    // The blank character clears an optional position and is refused on a required one. A space
    // does the same, except where the position accepts it as a character of its own.
    if (c == blank_ || (c == u' ' && !accepts(at, c))) {
        if (p.required)
            return refused;
        put = blank_;
    } else {
        // Converted first, so that the character tested is the one that will be stored.
        put = convert(at, c);
        if (!accepts(at, put))
            return refused;
    }

    // The selection is cleared once the character has been accepted, and before it is written,
    // since `at` may lie inside the selection.
    QString out = blankRange(current, sel.from, sel.to);
    out[at] = put;
    const int next = nextInput(at + 1);
    return {out, next < 0 ? length() : next, true};
}

// Characters after the gap do not move up, because each belongs to its position. With "00/00" and
// the caret at 3, the literal is passed over, position 1 is blanked and the caret goes there.
EditMask::EditResult EditMask::backspace(const QString &display, int selStart, int selEnd) const
{
    const QString current = conform(display);
    const Range sel = clampSelection(selStart, selEnd, length());
    if (sel.from != sel.to)
        return {blankRange(current, sel.from, sel.to), sel.from, true};
    const int at = previousInput(sel.from);
    if (at < 0)
        return {current, sel.from, false};
    return {blankRange(current, at, at + 1), at, true};
}

EditMask::EditResult EditMask::deleteForward(const QString &display, int selStart, int selEnd) const
{
    const QString current = conform(display);
    const Range sel = clampSelection(selStart, selEnd, length());
    if (sel.from != sel.to)
        return {blankRange(current, sel.from, sel.to), sel.from, true};
    const int at = nextInput(sel.from);
    if (at < 0)
        return {current, sel.from, false};
    // The caret moves past the blanked position, so that repeated calls clear one input after the
    // other.
    return {blankRange(current, at, at + 1), at + 1, true};
}

EditMask::EditResult EditMask::paste(const QString &display, int selStart, int selEnd,
                                     const QString &chars) const
{
    const Range sel = clampSelection(selStart, selEnd, length());
    QString out = blankRange(conform(display), sel.from, sel.to);
    // Clearing a selection already counts as a change, even if none of the pasted characters fits.
    bool accepted = sel.from != sel.to;
    // `pos` is where the next pasted character is weighed: just past the last one placed, so a
    // pasted literal (the '.' of "1.23.456") can match the mask's literal there and step over it
    // instead of landing in the next input position.
    int pos = sel.from;
    for (const QChar c : chars) {
        if (pos >= length())
            break;
        bool steppedOver = false;
        // Looks through the run of literals before the next input. With "00/00", "12/34" and
        // "1234" give the same text: the '/' is matched here, and without it the '3' goes on to
        // the next input.
        for (int i = pos; i < length() && !positions_.at(i).input; ++i) {
            if (positions_.at(i).literal == c) {
                pos = i + 1;
                steppedOver = true;
                break;
            }
        }
        if (steppedOver)
            continue;
        const int at = nextInput(pos);
        if (at < 0)
            break;
        // An empty selection at `at` makes typeChar change that position alone. A refused
        // character is skipped and pos stays, so the next one is tried at the same place.
        const EditResult typed = typeChar(out, at, at, c);
        if (typed.accepted) {
            out = typed.text;
            pos = at + 1;
            accepted = true;
        }
    }
    const int next = nextInput(pos);
    return {out, next < 0 ? length() : next, accepted};
}

// Parses the mask on every call. An empty mask returns the value unchanged.
QString FormatMaskText(const QString &editMask, const QString &value)
{
    return EditMask(editMask).layout(value);
}
