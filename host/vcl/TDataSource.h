#pragma once
// The VCL's TDataSource: what a lookup button, a picker or a validator is given to reach a
// dataset. It holds the dataset without owning it; a destroyed dataset leaves it empty.
#include "vcl_export.h"

#include <QObject>
#include <QPointer>

class TDataSet;

class OMV_VCL_EXPORT TDataSource : public QObject
{
    Q_OBJECT
public:
    explicit TDataSource(QObject *owner = nullptr);
    ~TDataSource() override;

    TDataSet *DataSet() const;
    void SetDataSet(TDataSet *dataSet);

signals:
    void dataSetChanged(TDataSet *dataSet);

private:
    QPointer<TDataSet> dataSet_;
};
