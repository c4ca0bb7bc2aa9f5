#pragma once
// The VCL speed button: never takes the focus, so a click leaves the focused field as it was.
// Glyph with an optional second, greyed image for the disabled state; flat when Flat.
#include "TControl.h"
#include "VclTypes.h"
#include "vcl_export.h"

#include <QToolButton>

class OMV_VCL_EXPORT TSpeedButton : public QToolButton, public TControl
{
    Q_OBJECT
public:
    explicit TSpeedButton(QWidget *parent = nullptr);
    ~TSpeedButton() override;

    QString Caption() const { return text(); }
    void SetCaption(const QString &caption) { setText(caption); }
    bool Flat() const { return autoRaise(); }
    void SetFlat(bool flat) { setAutoRaise(flat); }
    // glyph: the normal image; disabledGlyph: shown while disabled (NumGlyphs 2).
    void SetGlyph(const QPixmap &glyph, const QPixmap &disabledGlyph = {});
    int NumGlyphs() const { return numGlyphs_; }

    // Runs OnClick as a click by the user would (through the guard).
    virtual void Click();

    TNotifyEvent OnClick;

private:
    int numGlyphs_ = 1;
};
