/*
 * Reads one column of the dataset's current row as text, integer or double. Every conversion
 * starts from Value; display and edit text share eventText, which falls back to AsString and the
 * virtual textOf. Nothing here assigns dataSet_ or column_: SetDataSet works through the datasets'
 * removeField and addField.
 */
#include "TField.h"

#include "EventBinding.h"
#include "Exceptions.h"
#include "TDataSet.h"

using namespace Qt::StringLiterals;

TField::TField(QObject *owner, TFieldType dataType) : QObject(owner), dataType_(dataType)
{}

TField::~TField()
{
    if (dataSet_)
        dataSet_->removeField(this);
}

QString TField::DisplayLabel() const
{
    return displayLabel_.isEmpty() ? fieldName_ : displayLabel_;
}

int TField::DisplayWidth() const
{
    return displayWidth_ > 0 ? displayWidth_ : defaultDisplayWidth();
}

void TField::SetDataSet(TDataSet *dataSet)
{
    if (dataSet == dataSet_)
        return;
    // Both datasets are checked before anything changes, so a refusal leaves the field where it
    // was.
    if ((dataSet_ && dataSet_->Active()) || (dataSet && dataSet->Active()))
        throw EDatabaseError(
            u"O campo '%1' não pode mudar de conjunto de dados aberto."_s.arg(fieldName_));
    if (dataSet_)
        dataSet_->removeField(this);
    if (dataSet)
        dataSet->addField(this);
}

QVariant TField::Value() const
{
    if (!dataSet_ || column_ < 0)
        return {};
    return dataSet_->currentValue(column_);
}

bool TField::IsNull() const
{
    return Value().isNull();
}

QString TField::AsString() const
{
    const QVariant value = Value();
    return value.isNull() ? QString() : textOf(value);
}

QString TField::textOf(const QVariant &value) const
{
    return value.toString();
}

int TField::AsInteger() const
{
    const QVariant value = Value();
    if (value.isNull())
        return 0;
    // Floating values round to the nearest integer, so 2.6 gives 3; the same number held as text,
    // "2.6", raises EConvertError below.
    if (value.metaType().id() == QMetaType::Double || value.metaType().id() == QMetaType::Float)
        return qRound(value.toDouble());
    bool ok = false;
    const int result = value.toString().trimmed().toInt(&ok);
    if (!ok)
        throw EConvertError(u"'%1' não é um valor inteiro válido para o campo %2."_s.arg(
            value.toString(), fieldName_));
    return result;
}

double TField::AsFloat() const
{
    const QVariant value = Value();
    if (value.isNull())
        return 0.0;
    bool ok = false;
    // Text is trimmed and read with a point as decimal separator: " 2.5 " gives 2.5, "2,5" raises.
    const double result = value.metaType().id() == QMetaType::QString
                              ? value.toString().trimmed().toDouble(&ok)
                              : value.toDouble(&ok);
    if (!ok)
        throw EConvertError(u"'%1' não é um valor numérico válido para o campo %2."_s.arg(
            value.toString(), fieldName_));
    return result;
}

QString TField::eventText(bool displayText)
{
    if (!OnGetText)
        return AsString();
    // With a handler there is no fallback to AsString: one that leaves text alone yields empty
    // text.
    QString text;
    fireEvent(OnGetText, this, text, displayText);
    return text;
}

QString TField::DisplayText()
{
    return eventText(true);
}

QString TField::Text()
{
    return eventText(false);
}

bool TField::AcceptsType(TFieldType type) const
{
    // ftUnknown on either side matches.
    return type == ftUnknown || dataType_ == ftUnknown || type == dataType_;
}
