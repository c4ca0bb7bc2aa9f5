#pragma once
// The VCL save dialog component: a file name chosen through a modal dialog, with the VCL's filter
// spelling ("Descrição|*.ext;*.ext2|..."), a 1-based FilterIndex and a default extension added
// to a name typed without one. Execute needs a display; without one (batch mode, tests) it
// returns false and changes nothing, and the caller supplies FileName itself.
#include "vcl_export.h"

#include <QObject>
#include <QString>
#include <QStringList>

class OMV_VCL_EXPORT TSaveDialog : public QObject
{
    Q_OBJECT
public:
    explicit TSaveDialog(QObject *parent = nullptr);
    ~TSaveDialog() override;

    QString Title() const { return title_; }
    void SetTitle(const QString &title) { title_ = title; }
    QString Filter() const { return filter_; }
    void SetFilter(const QString &filter) { filter_ = filter; }
    int FilterIndex() const { return filterIndex_; }
    void SetFilterIndex(int index) { filterIndex_ = index; }
    // Without the dot: "pdf".
    QString DefaultExt() const { return defaultExt_; }
    void SetDefaultExt(const QString &ext);
    QString FileName() const { return fileName_; }
    void SetFileName(const QString &name) { fileName_ = name; }
    QString InitialDir() const { return initialDir_; }
    void SetInitialDir(const QString &dir) { initialDir_ = dir; }

    // Shows the dialog; true when the user chose a name, which is then in FileName (with the
    // default extension added when it had none) and FilterIndex. The dialog asks before an
    // existing file is replaced.
    bool Execute();

    // The filter as Qt name filters: "PDF|*.pdf;*.PDF" gives "PDF (*.pdf *.PDF)". A description
    // that already ends with "(...)" keeps its text and takes the patterns of the filter.
    static QStringList qtNameFilters(const QString &vclFilter);
    // name with ".ext" appended when its file part has no extension; unchanged otherwise or
    // when ext is empty.
    static QString withDefaultExt(const QString &name, const QString &ext);

private:
    QString title_;
    QString filter_;
    int filterIndex_ = 1;
    QString defaultExt_;
    QString fileName_;
    QString initialDir_;
};
