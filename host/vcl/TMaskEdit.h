#pragma once
// The VCL mask edit: a TEdit whose EditMask ("mask;saveLiterals;blank", VCL syntax) shapes what is
// typed and what Text reports. With an empty EditMask it is a plain TEdit.
//
// Typing overwrites: a character goes to the next input position (skipping literals), is refused
// when it does not fit the position, and is case-converted by the mask's '>' and '<'. Backspace and
// Delete blank positions; paste (each character through KeyPress first) and cut go through the
// same rules. Text is the value (with save-literals 0: without literals and without the unfilled
// positions at the end, an unfilled position inside as a space), EditText the display; a
// cleared edit's Text is empty.
#include "EditMask.h"
#include "TEdit.h"
#include "vcl_export.h"

#include <utility>

class OMV_VCL_EXPORT TMaskEdit : public TEdit
{
    Q_OBJECT
public:
    explicit TMaskEdit(QWidget *parent = nullptr);
    ~TMaskEdit() override;

    QString EditMask() const { return mask_.source(); }
    // Keeps what was entered: the characters typed under the old mask go into the new mask's
    // input positions; a plain edit's text is laid out as a value; clearing the mask leaves the
    // old mask's Text. A masked edit's MaxLength is the mask's length; clearing the mask gives
    // back the MaxLength it had before.
    void SetEditMask(const QString &editMask);
    bool IsMasked() const { return mask_.isMasked(); }
    const ::EditMask &mask() const { return mask_; }

    // The display text: literals, entered characters and blanks.
    QString EditText() const;
    // Sets the display text directly; it is made to fit the mask.
    void SetEditText(const QString &display);

    QString Text() const override;
    // Lays the value out through the mask as FormatMaskText does (its characters are not
    // checked against the positions, so a stored value is shown unchanged).
    void SetText(const QString &value) override;
    void Clear() override;

protected:
    void acceptKey(QKeyEvent *event, QChar typed) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void inputMethodEvent(QInputMethodEvent *event) override;
    // Through KeyPress, then through the mask.
    void pasteText(const QString &chars) override;
    void cutSelection() override;
    void deleteSelection() override;

private:
    // The selection as [from, to), or the cursor twice.
    std::pair<int, int> selectionRange() const;
    using TEdit::applyCharCase;
    QChar applyCharCase(QChar c) const;
    // A display fitted to the mask, its entered characters under CharCase and the case marks.
    QString recased(const QString &display) const;
    void apply(const ::EditMask::EditResult &result);
    void setDisplay(const QString &display, int cursor);

    ::EditMask mask_;
    int unmaskedMaxLength_ = 32767;
};
