#pragma once
// The designer's editor of the chosen column ("Coluna"): caption, field, width, alignment, format
// with its decimals, bold, and whether the summary sums it. Edits go to the column the band view
// has chosen, each one undoable step of the document; showColumn shows a column (-1: none, the
// editor disabled). Only integer and number columns can be summed, and a column whose format is
// no longer a number leaves the totals and the groups' subtotals.
#include "reportui_export.h"

#include <QGroupBox>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLineEdit;
class QSpinBox;
class ReportBandView;
class ReportDesignerDocument;

class OMV_REPORTUI_EXPORT DesignerColumnPanel : public QGroupBox
{
    Q_OBJECT
public:
    DesignerColumnPanel(ReportDesignerDocument &document, const ReportBandView &bandView,
                        QWidget *parent = nullptr);

    // Shows the document's column index (after a choice or any change of the document).
    void showColumn(int index);
    QLineEdit *captionEdit() const { return caption_; }

private:
    void edit(const QString &key, const QJsonValue &value);
    void setFormat(const QString &kind, int decimals);

    ReportDesignerDocument &document_;
    const ReportBandView &bandView_;
    QLineEdit *caption_ = nullptr;
    QLineEdit *field_ = nullptr;
    QDoubleSpinBox *width_ = nullptr;
    QComboBox *align_ = nullptr;
    QComboBox *format_ = nullptr;
    QSpinBox *decimals_ = nullptr;
    QCheckBox *bold_ = nullptr;
    QCheckBox *summed_ = nullptr;
    bool refreshing_ = false;
};
