#pragma once
// The designer's editor of the report's groups ("Grupos"): the list of them, "Novo grupo" (on the
// column the band view has chosen, with its value as the header) and "Excluir grupo", and the
// chosen group's field, header, footer and subtotals (field names separated by commas, written in
// capitals; an empty one leaves its member out). Every change is one undoable step of the
// document; refresh shows the document's groups again after any change of it, keeping the chosen
// group chosen.
#include "reportui_export.h"

#include <QGroupBox>

class QLineEdit;
class QListWidget;
class ReportBandView;
class ReportDesignerDocument;

class OMV_REPORTUI_EXPORT DesignerGroupPanel : public QGroupBox
{
    Q_OBJECT
public:
    DesignerGroupPanel(ReportDesignerDocument &document, const ReportBandView &bandView,
                       QWidget *parent = nullptr);

    void refresh();
    // Chooses a group in the list (-1: none), as a click on it in the band view does.
    void selectGroup(int index);

private:
    void showGroup(int index);
    void edit(const QString &key, const QJsonValue &value);

    ReportDesignerDocument &document_;
    const ReportBandView &bandView_;
    QListWidget *list_ = nullptr;
    QLineEdit *field_ = nullptr;
    QLineEdit *header_ = nullptr;
    QLineEdit *footer_ = nullptr;
    QLineEdit *subtotals_ = nullptr;
    bool refreshing_ = false;
};
