/*
 * Holds named query values, converts them for reading and binding, and rebuilds the parameter list
 * from the placeholders of a statement. ParseSQL takes the names from placeholderNames and carries
 * matching parameters over; callers fill them through the setters, and boundValue turns the stored
 * variant into what a driver gets. The list owns its parameters, so a pointer from CreateParam,
 * FindParam or ParamByName lasts until Clear, or a ParseSQL whose statement lacks that name,
 * destroys the object.
 */
#include "TParams.h"

#include "Exceptions.h"

using namespace Qt::StringLiterals;

TParam::TParam(QString name, TFieldType dataType, TParamType paramType)
    : name_(std::move(name)), dataType_(dataType), paramType_(paramType)
{
}

void TParam::SetValue(const QVariant &value)
{
    // Once the type is known, later values of another kind leave it alone, so an ftInteger
    // parameter can hold a text.
    if (dataType_ == ftUnknown)
        dataType_ = fieldTypeOf(value);
    value_ = value;
}

void TParam::SetText(const QString &text)
{
    SetValue(QVariant(text));
}

void TParam::SetAsString(const QString &text)
{
    dataType_ = ftString;
    value_ = text;
}

void TParam::SetAsDateTime(TDateTime value)
{
    dataType_ = ftDateTime;
    value_ = QVariant::fromValue(value);
}

void TParam::SetAsInteger(int value)
{
    dataType_ = ftInteger;
    value_ = value;
}

QString TParam::AsString() const
{
    if (value_.metaType() == QMetaType::fromType<TDateTime>())
        return value_.value<TDateTime>().toDateTime().toString(u"dd/MM/yyyy HH:mm:ss"_s);
    return value_.toString();
}

int TParam::AsInteger() const
{
    return value_.toInt();
}

TDateTime TParam::AsDateTime() const
{
    if (value_.metaType() == QMetaType::fromType<TDateTime>())
        return value_.value<TDateTime>();
    if (value_.canConvert<QDateTime>())
        return TDateTime::fromDateTime(value_.toDateTime());
    // What Qt has no date-time conversion for, such as a double, is taken as the TDateTime number
    // itself; without a value that is 0.
    return TDateTime(value_.toDouble());
}

QVariant TParam::boundValue() const
{
    if (value_.metaType() == QMetaType::fromType<TDateTime>())
        return value_.value<TDateTime>().toDateTime();
    // Qt's drivers bind a null QString (what QString() and an empty edit give) as SQL NULL, though
    // the variant holding it is not null. A text the parameter was given is a text, however empty.
    if (value_.metaType() == QMetaType::fromType<QString>() && value_.toString().isNull())
        return QVariant(u""_s);
    if (value_.metaType() == QMetaType::fromType<QByteArray>() && value_.toByteArray().isNull())
        return QVariant(QByteArray(""));
    // With no value stored, the declared type picks the type of the NULL: ftCurrency gives a null
    // double, a type not listed here a null QString.
    if (value_.isNull()) {
        switch (dataType_) {
        case ftInteger:
        case ftSmallint:
        case ftWord: return QVariant(QMetaType::fromType<int>());
        case ftLargeint: return QVariant(QMetaType::fromType<qint64>());
        case ftFloat:
        case ftCurrency:
        case ftBCD: return QVariant(QMetaType::fromType<double>());
        case ftDate:
        case ftTime:
        case ftDateTime: return QVariant(QMetaType::fromType<QDateTime>());
        default: return QVariant(QMetaType::fromType<QString>());
        }
    }
    return value_;
}

TParams::TParams() = default;
TParams::~TParams() = default;

TParam *TParams::CreateParam(TFieldType type, const QString &name, TParamType paramType)
{
    items_.push_back(std::make_unique<TParam>(name, type, paramType));
    return items_.back().get();
}

TParam *TParams::FindParam(const QString &name) const
{
    for (const auto &param : items_) {
        if (param->Name().compare(name, Qt::CaseInsensitive) == 0)
            return param.get();
    }
    return nullptr;
}

TParam *TParams::ParamByName(const QString &name) const
{
    if (TParam *param = FindParam(name))
        return param;
    throw EDatabaseError(u"Parâmetro '%1' não encontrado."_s.arg(name));
}

void TParams::Clear()
{
    items_.clear();
}

QStringList TParams::placeholderNames(const QString &sql)
{
    QStringList names;
    const qsizetype n = sql.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = sql.at(i);
        if (c == u'\'' || c == u'"') { // quoted text or identifier
            // A doubled quote needs no case of its own: 'it''s' reads as two quoted runs side by
            // side. An unclosed quote sets i to n and ends the scan.
            const qsizetype end = sql.indexOf(c, i + 1);
            i = end < 0 ? n : end;
        } else if (c == u'-' && i + 1 < n && sql.at(i + 1) == u'-') {
            const qsizetype end = sql.indexOf(u'\n', i);
            i = end < 0 ? n : end;
        } else if (c == u'/' && i + 1 < n && sql.at(i + 1) == u'*') {
            const qsizetype end = sql.indexOf(u"*/"_s, i + 2);
            // end is the asterisk, so end + 1 is the slash and the loop's ++i steps past the
            // comment.
            i = end < 0 ? n : end + 1;
        } else if (c == u':') {
            if (i + 1 < n && sql.at(i + 1) == u':') {
                ++i; // a PostgreSQL cast
                continue;
            }
            qsizetype j = i + 1;
            while (j < n && (sql.at(j).isLetterOrNumber() || sql.at(j) == u'_'))
                ++j;
            if (j > i + 1) {
                const QString name = sql.mid(i + 1, j - i - 1);
                if (!names.contains(name, Qt::CaseInsensitive))
                    names.append(name);
            }
            // j is the first character after the name, and the loop adds one to i. In "a=:id," the
            // colon is at 2 and j at 5, so i becomes 4 and the comma is read next.
            i = j - 1;
        }
    }
    return names;
}

void TParams::ParseSQL(const QString &sql)
{
    std::vector<std::unique_ptr<TParam>> next;
    for (const QString &name : placeholderNames(sql)) {
        // Entries already moved into next are null in items_, hence the test of param.
        auto it = std::find_if(items_.begin(), items_.end(), [&](const auto &param) {
            return param && param->Name().compare(name, Qt::CaseInsensitive) == 0;
        });
        if (it != items_.end())
            next.push_back(std::move(*it));
        else
            next.push_back(std::make_unique<TParam>(name));
    }
    // Parameters the statement no longer names are destroyed here; those kept are the same
    // objects, so pointers to them stay valid.
    items_ = std::move(next);
}
