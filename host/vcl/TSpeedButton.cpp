/*
 * Routes the clicked signal through the virtual Click, so a subclass's override runs too, and
 * builds the icon from one or two pixmaps.
 */
#include "TSpeedButton.h"

#include "EventBinding.h"

#include <QIcon>

TSpeedButton::TSpeedButton(QWidget *parent) : QToolButton(parent), TControl(this)
{
    setFocusPolicy(Qt::NoFocus);
    connect(this, &QAbstractButton::clicked, this, [this] { Click(); });
}

TSpeedButton::~TSpeedButton() = default;

void TSpeedButton::SetGlyph(const QPixmap &glyph, const QPixmap &disabledGlyph)
{
    QIcon icon(glyph);
    numGlyphs_ = 1;
    // Without a second image, Qt derives the disabled look from the normal one.
    if (!disabledGlyph.isNull()) {
        icon.addPixmap(disabledGlyph, QIcon::Disabled);
        numGlyphs_ = 2;
    }
    setIcon(icon);
    setIconSize(glyph.size());
}

void TSpeedButton::Click()
{
    fireEvent(OnClick, static_cast<TObject *>(this));
}
