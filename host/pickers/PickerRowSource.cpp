/*
 * Holds a picker's dataset and key field, and finds a row's key through the result column the
 * dataset gives for that field.
 */
#include "PickerRowSource.h"

#include <vcl/TDataSet.h>
#include <vcl/TField.h>

PickerRowSource::PickerRowSource(TDataSet &dataSet, TField &keyField, QObject *parent)
    : QObject(parent), dataSet_(dataSet), keyField_(keyField)
{}

PickerRowSource::~PickerRowSource() = default;

QString PickerRowSource::keyOf(const QVariantList &row) const
{
    const int column = dataSet_.resultColumnOf(&keyField_);
    // A missing column gives a null string, which PickerModel takes as no key.
    return column >= 0 && column < row.size() ? row.at(column).toString() : QString();
}
