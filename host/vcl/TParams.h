#pragma once
// Query parameters as the VCL's TParam/TParams: a name, a declared data type and a value.
//   SetText / SetValue keep the declared type; SetAsString / SetAsDateTime / SetAsInteger set it.
//   A parameter without a declared type (ftUnknown) takes the type of the value it is given.
// Names compare without regard to case, as the VCL's do.
#include "FieldType.h"
#include "TDateTime.h"
#include "vcl_export.h"

#include <QString>
#include <QVariant>
#include <memory>
#include <vector>

enum TParamType { ptUnknown, ptInput, ptOutput, ptInputOutput, ptResult };

class OMV_VCL_EXPORT TParam
{
public:
    TParam(QString name, TFieldType dataType = ftUnknown, TParamType paramType = ptUnknown);

    const QString &Name() const { return name_; }
    TFieldType DataType() const { return dataType_; }
    void SetDataType(TFieldType type) { dataType_ = type; }
    TParamType ParamType() const { return paramType_; }
    void SetParamType(TParamType type) { paramType_ = type; }

    bool IsNull() const { return value_.isNull(); }
    void Clear() { value_ = QVariant(); }

    // The value as stored: a QString, qint64/int, double, bool, or TDateTime for date-times.
    const QVariant &Value() const { return value_; }
    void SetValue(const QVariant &value);
    void SetText(const QString &text);
    void SetAsString(const QString &text);
    void SetAsDateTime(TDateTime value);
    void SetAsInteger(int value);

    QString AsString() const;
    int AsInteger() const;
    TDateTime AsDateTime() const;
    // The value as a database driver binds it: the one conversion every query of the host uses
    // (prepare + bindValue). Date-times become QDateTime; a text or byte string, empty or not,
    // stays a non-null value (Qt's drivers would bind a null QString as NULL); only a parameter
    // without a value (IsNull) binds as a typed NULL.
    QVariant boundValue() const;

private:
    QString name_;
    TFieldType dataType_;
    TParamType paramType_;
    QVariant value_;
};

class OMV_VCL_EXPORT TParams
{
public:
    TParams();
    ~TParams();
    TParams(const TParams &) = delete;
    TParams &operator=(const TParams &) = delete;

    int Count() const { return int(items_.size()); }
    TParam *Items(int index) const { return items_.at(size_t(index)).get(); }

    TParam *CreateParam(TFieldType type, const QString &name, TParamType paramType = ptUnknown);
    // Null when no parameter has that name.
    TParam *FindParam(const QString &name) const;
    // Raises EDatabaseError when no parameter has that name.
    TParam *ParamByName(const QString &name) const;
    void Clear();

    // Replaces the list with the :NAME placeholders of a statement, in order of appearance, each
    // name once. Parameters that stay keep their type and value. Quoted text, comments and
    // PostgreSQL's :: casts are not placeholders.
    void ParseSQL(const QString &sql);
    static QStringList placeholderNames(const QString &sql);

private:
    std::vector<std::unique_ptr<TParam>> items_;
};
