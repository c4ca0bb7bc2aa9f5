/*
 * Holds a guarded pointer to a dataset and emits dataSetChanged only when SetDataSet is given a
 * different one.
 */
#include "TDataSource.h"

#include "TDataSet.h"

TDataSource::TDataSource(QObject *owner) : QObject(owner)
{}

TDataSource::~TDataSource() = default;

TDataSet *TDataSource::DataSet() const
{
    return dataSet_.data();
}

void TDataSource::SetDataSet(TDataSet *dataSet)
{
    if (dataSet_ == dataSet)
        return;
    dataSet_ = dataSet;
    emit dataSetChanged(dataSet);
}
