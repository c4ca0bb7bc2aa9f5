/*
 * Gives Qt's combo box the VCL names as thin wrappers, with the item's index as the state behind
 * them.
 */
#pragma once
// The VCL combo box (drop-down list style): Items, ItemIndex, Text and Change.
#include "TControl.h"
#include "VclTypes.h"
#include "vcl_export.h"

#include <QComboBox>

class OMV_VCL_EXPORT TComboBox : public QComboBox, public TControl
{
    Q_OBJECT
public:
    explicit TComboBox(QWidget *parent = nullptr);
    ~TComboBox() override;

    QStringList Items() const;
    void SetItems(const QStringList &items);
    int ItemIndex() const { return currentIndex(); }
    // Fires OnChange when the index really changes; -1 clears the selection.
    void SetItemIndex(int index) { setCurrentIndex(index); }
    QString Text() const { return currentText(); }

    TNotifyEvent OnChange;

protected:
    // Color paints the field, not the window role that TControl uses by default.
    QPalette::ColorRole colorRole() const override { return QPalette::Base; }
};
