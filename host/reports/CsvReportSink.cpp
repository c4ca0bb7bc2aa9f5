/*
 * Turns a run of report calls into lines of ';'-separated text. begin opens the file and writes
 * the header line; after that groupStarted only remembers the current key of its level, and detail
 * writes those keys in front of the row's own values. Header fields and cells meet in appendText,
 * which quotes where needed, while numbers of number columns go straight into line_. begin has to
 * succeed before any row, since the rows read definition_ and groupKeys_, and finish closes the
 * file.
 */
#include "CsvReportSink.h"

#include "ReportValueFormat.h"

using namespace Qt::StringLiterals;

namespace {
bool needsQuotes(const QString &field)
{
    for (const QChar c : field) {
        // A comma is not in this list because ';' separates the fields, so the decimal 1,5 stays
        // unquoted.
        if (c == u';' || c == u'"' || c == u'\n' || c == u'\r')
            return true;
    }
    return false;
}

bool isNumberFormat(const ReportFormat &format)
{
    return format.kind == ReportFormat::Kind::Integer || format.kind == ReportFormat::Kind::Number;
}

// Goes by the type held, not by how the value looks: a string "-5" is not a number here and would
// get the apostrophe, an int -5 would not.
bool isNumberValue(const QVariant &value)
{
    const int type = value.typeId();
    return type == QMetaType::LongLong || type == QMetaType::Int || type == QMetaType::Double ||
           type == QMetaType::ULongLong || type == QMetaType::UInt;
}
// "-1234,5" as the plain format writes numbers: a sign, digits, one decimal comma.
bool isPlainNumber(const QString &text)
{
    qsizetype i = text.startsWith(u'-') ? 1 : 0;
    bool digits = false, comma = false;
    for (; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c.unicode() >= u'0' && c.unicode() <= u'9')
            digits = true;
        else if (c == u',' && !comma)
            comma = true;
        else
            return false;
    }
    return digits;
}
} // namespace

QString CsvReportSink::quoted(const QString &field)
{
    if (!needsQuotes(field))
        return field;
    // Inner quotes are doubled before the outer pair is added, or the outer pair would be doubled
    // as well: a;"b" becomes "a;""b""".
    QString out = field;
    out.replace(u'"', u"\"\""_s);
    return u'"' + out + u'"';
}

QString CsvReportSink::neutralised(const QString &text)
{
    // front() needs at least one character, so empty text has to leave first.
    if (text.isEmpty())
        return text;
    // Applied before the quoting, so that the apostrophe lands inside the quotes: =A1;B1 ends up
    // as "'=A1;B1".
    switch (text.front().unicode()) {
    case u'=':
    case u'+':
    case u'-':
    case u'@':
    case u'\t':
    case u'\r': return u'\'' + text;
    default: return text;
    }
}

QString CsvReportSink::groupCaption(const ReportDefinition &definition, int group)
{
    const ReportGroup &g = definition.groups.at(group);
    if (!g.caption.isEmpty())
        return g.caption;
    const int column = definition.columnOf(g.field);
    return column >= 0 ? definition.columns.at(column).caption : g.field;
}

bool CsvReportSink::begin(const ReportRunInfo &info, const QString &path, QString *error)
{
    // Only the pointer is kept: the definition must outlive the last detail call.
    definition_ = info.definition;
    // One slot per group, null until groupStarted fills it; a null key is written as an empty
    // field.
    groupKeys_ = QVariantList(definition_->groups.size());
    if (!file_.open(path, error))
        return false;
    file_.write(QByteArrayLiteral("\xEF\xBB\xBF"));
    // Group captions first, then column captions, the same order in which detail writes its
    // fields.
    QStringList captions;
    for (int g = 0; g < definition_->groups.size(); ++g)
        captions.append(groupCaption(*definition_, g));
    for (const ReportColumn &column : definition_->columns)
        captions.append(column.caption);
    writeLine(captions);
    return true;
}

void CsvReportSink::groupStarted(int level, const QVariant &key)
{
    // The key stays in force for every row until the same level starts again; a level outside the
    // report's groups is ignored.
    if (level >= 0 && level < groupKeys_.size())
        groupKeys_[level] = key;
}

void CsvReportSink::detail(const QVariantList &values)
{
    line_.resize(0);
    // The separator follows even an empty key, so the columns stay aligned: keys "A" and null
    // start the row with "A;;".
    for (int g = 0; g < groupKeys_.size(); ++g) {
        appendGroupKey(g);
        line_ += ';';
    }
    // Values are matched to columns by position, so a row may not hold more values than the
    // definition has columns.
    for (int c = 0; c < values.size(); ++c) {
        if (c > 0)
            line_ += ';';
        appendValue(values.at(c), definition_->columns.at(c).format);
    }
    line_ += "\r\n";
    file_.write(line_);
}

void CsvReportSink::appendGroupKey(int group)
{
    const QVariant &key = groupKeys_.at(group);
    if (key.isNull())
        return;
    // Written as its column writes it where the field is a column, else by its kind of value.
    const int column = definition_->columnOf(definition_->groups.at(group).field);
    if (column >= 0) {
        appendValue(key, definition_->columns.at(column).format);
    } else if (isNumberValue(key)) {
        // With no column to take a format from, one is made up from the type: a double is written
        // as Number with the default decimals of ReportFormat, a whole number as Integer.
        ReportFormat number;
        number.kind = key.typeId() == QMetaType::Double ? ReportFormat::Kind::Number
                                                        : ReportFormat::Kind::Integer;
        appendValue(key, number);
    } else {
        appendText(neutralised(formatReportFieldValue(key)));
    }
}

void CsvReportSink::appendValue(const QVariant &value, const ReportFormat &format)
{
    // Writes nothing at all for null; the separators belong to the caller, so the field is still
    // there, empty.
    if (value.isNull())
        return;
    const bool number = isNumberFormat(format);
    const int type = value.typeId();
    if (number) {
        // No separator or quote can be among the characters of a number.
        char digits[brazilianNumberMaxChars];
        line_.append(digits, reportNumberChars(value,
                                               format.kind == ReportFormat::Kind::Integer
                                                   ? 0
                                                   : format.decimals,
                                               false, digits));
        return;
    }
    // The type check is what makes the cast below valid: the string is read in place inside the
    // variant.
    if (format.kind == ReportFormat::Kind::Text && type == QMetaType::QString) {
        appendText(neutralised(*static_cast<const QString *>(value.constData())));
        return;
    }
    // A number stays as it is, in any column (a value of a number type cannot be a formula, nor
    // can what a number column writes as a number); anything else may be text.
    const QString text = formatReportPlainValue(value, format);
    appendText(isNumberValue(value) || (number && isPlainNumber(text)) ? text : neutralised(text));
}

void CsvReportSink::appendText(const QString &field)
{
    line_ += (needsQuotes(field) ? quoted(field) : field).toUtf8();
}

void CsvReportSink::writeLine(const QStringList &fields)
{
    line_.resize(0);
    for (int i = 0; i < fields.size(); ++i) {
        if (i > 0)
            line_ += ';';
        appendText(neutralised(fields.at(i)));
    }
    line_ += "\r\n";
    file_.write(line_);
}

bool CsvReportSink::finish(QString *error)
{
    return file_.close(error);
}
