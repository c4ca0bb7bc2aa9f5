#pragma once
// The small dialog of the base screen's save and load buttons: to save, a set name (an existing
// one or a new one), whether it becomes the default, and whether the dates are kept relative to
// the day; to load, the set to restore, the default one first and preselected.
// Children: cbbNome, chkPadrao, chkDatasRelativas (save); lstConjuntos (load); btnOk, btnCancelar.
#include "reportbase_export.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QListWidget;
class QPushButton;

class OMV_REPORTBASE_EXPORT OptionSetsDialog : public QDialog
{
    Q_OBJECT
public:
    enum class Mode { Save, Load };

    OptionSetsDialog(Mode mode, const QStringList &names, const QString &defaultName,
                     QWidget *parent = nullptr);

    QString setName() const;
    bool makeDefault() const;
    bool relativeDates() const;

    void accept() override;

private:
    Mode mode_;
    QComboBox *name_ = nullptr;
    QCheckBox *makeDefault_ = nullptr;
    QCheckBox *relativeDates_ = nullptr;
    QListWidget *list_ = nullptr;
    QPushButton *ok_ = nullptr;
};
