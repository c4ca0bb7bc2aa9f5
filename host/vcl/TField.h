#pragma once
// A dataset's field as the VCL's TField: one named column of the dataset's current row, with what
// a lookup grid shows it by (display label, width, visibility) and the display-text event.
// Declared (persistent) fields join a dataset with SetDataSet, in order, and are bound to the
// result column of the same name (compared without case) each time it opens. A field of a closed
// or empty dataset reads as null: empty text, zero.
#include "FieldType.h"
#include "vcl_export.h"

#include <QObject>
#include <QString>
#include <QVariant>
#include <functional>

class TDataSet;
class TField;

// text comes in empty; the handler sets what is shown. displayText is false for edit text.
using TFieldGetTextEvent = std::function<void(TField *sender, QString &text, bool displayText)>;

class OMV_VCL_EXPORT TField : public QObject
{
    Q_OBJECT
public:
    explicit TField(QObject *owner = nullptr, TFieldType dataType = ftUnknown);
    ~TField() override;

    QString FieldName() const { return fieldName_; }
    void SetFieldName(const QString &name) { fieldName_ = name; }
    TFieldType DataType() const { return dataType_; }
    // Declared length in characters for text; the value is not cut to it.
    int Size() const { return size_; }
    void SetSize(int size) { size_ = size; }
    // The label of the field's grid column; the field name while none is set.
    QString DisplayLabel() const;
    void SetDisplayLabel(const QString &label) { displayLabel_ = label; }
    // Width of the grid column in characters; the class's default (Size for text) while none is
    // set.
    int DisplayWidth() const;
    void SetDisplayWidth(int width) { displayWidth_ = width; }
    bool Visible() const { return visible_; }
    void SetVisible(bool visible) { visible_ = visible; }
    // Where the column comes from ("DB.TABLE.COLUMN"); information only.
    QString Origin() const { return origin_; }
    void SetOrigin(const QString &origin) { origin_ = origin; }

    TDataSet *DataSet() const { return dataSet_; }
    // Declares the field on dataSet after the fields it has (null takes it off). Raises
    // EDatabaseError while either dataset is open.
    void SetDataSet(TDataSet *dataSet);

    QVariant Value() const;
    bool IsNull() const;
    QString AsString() const;
    // Raise EConvertError when the value is not a number of that kind.
    int AsInteger() const;
    double AsFloat() const;
    // The shown text: what OnGetText sets (called through the event guard), else AsString.
    QString DisplayText();
    // The edit text: OnGetText with displayText false, else AsString.
    QString Text();

    // Whether a column of this type can feed the field (ftUnknown: the source cannot tell).
    virtual bool AcceptsType(TFieldType type) const;

    TFieldGetTextEvent OnGetText;

protected:
    // AsString of a value that is not null.
    virtual QString textOf(const QVariant &value) const;
    virtual int defaultDisplayWidth() const { return 10; }

private:
    friend class TDataSet;
    QString eventText(bool displayText);

    QString fieldName_;
    TFieldType dataType_;
    int size_ = 0;
    QString displayLabel_;
    int displayWidth_ = 0;
    bool visible_ = true;
    QString origin_;
    TDataSet *dataSet_ = nullptr;
    int column_ = -1; // index in the open result; -1 while unbound
};
