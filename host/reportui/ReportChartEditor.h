#pragma once
// The designer's editor of a definition's charts: the list of them, "Novo gráfico" and "Excluir
// gráfico", and the members of the chosen one (type, title, category, position and group, size,
// limit) with its series: the list of them, "Nova série", "Excluir série", "Subir", "Descer" and
// the chosen one's field, caption and aggregate. Every change is one undoable step of the
// document; a chart keeps one series at least, a pie exactly one.
#include "reportui_export.h"

#include <QGroupBox>

class QComboBox;
class QDoubleSpinBox;
class QLineEdit;
class QListWidget;
class QPushButton;
class QSpinBox;
class ReportDesignerDocument;

class OMV_REPORTUI_EXPORT ReportChartEditor : public QGroupBox
{
    Q_OBJECT
public:
    ReportChartEditor(ReportDesignerDocument &document, QWidget *parent = nullptr);

    // Shows the document's charts again (after any change of it).
    void refresh();
    int currentChart() const;
    int currentSeries() const;

private:
    void showChart(int index);
    void showSeries(int index);
    void edit(const QString &key, const QJsonValue &value);
    void editSeries(const QString &key, const QJsonValue &value);

    ReportDesignerDocument &document_;
    QListWidget *list_ = nullptr;
    QComboBox *type_ = nullptr;
    QLineEdit *title_ = nullptr;
    QLineEdit *category_ = nullptr;
    QListWidget *seriesList_ = nullptr;
    QPushButton *addSeries_ = nullptr;
    QPushButton *removeSeries_ = nullptr;
    QPushButton *seriesUp_ = nullptr;
    QPushButton *seriesDown_ = nullptr;
    QLineEdit *seriesField_ = nullptr;
    QLineEdit *seriesCaption_ = nullptr;
    QComboBox *aggregate_ = nullptr;
    QComboBox *position_ = nullptr;
    QLineEdit *group_ = nullptr;
    QDoubleSpinBox *width_ = nullptr;
    QDoubleSpinBox *height_ = nullptr;
    QSpinBox *limit_ = nullptr;
    bool refreshing_ = false;
};
