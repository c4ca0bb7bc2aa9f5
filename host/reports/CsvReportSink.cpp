#include "CsvReportSink.h"

#include "ReportValueFormat.h"

using namespace Qt::StringLiterals;

namespace {
bool needsQuotes(const QString &field)
{
    for (const QChar c : field) {
        if (c == u';' || c == u'"' || c == u'\n' || c == u'\r')
            return true;
    }
    return false;
}
} // namespace

QString CsvReportSink::quoted(const QString &field)
{
    if (!needsQuotes(field))
        return field;
    QString out = field;
    out.replace(u'"', u"\"\""_s);
    return u'"' + out + u'"';
}

bool CsvReportSink::begin(const ReportRunInfo &info, const QString &path, QString *error)
{
    definition_ = info.definition;
    if (!file_.open(path, error))
        return false;
    file_.write(QByteArrayLiteral("\xEF\xBB\xBF"));
    QStringList captions;
    for (const ReportColumn &column : definition_->columns)
        captions.append(column.caption);
    writeLine(captions);
    return true;
}

void CsvReportSink::detail(const QVariantList &values)
{
    line_.resize(0);
    for (int c = 0; c < values.size(); ++c) {
        if (c > 0)
            line_ += ';';
        appendValue(values.at(c), definition_->columns.at(c).format);
    }
    line_ += "\r\n";
    file_.write(line_);
}

void CsvReportSink::appendValue(const QVariant &value, const ReportFormat &format)
{
    if (value.isNull())
        return;
    const bool number = format.kind == ReportFormat::Kind::Integer ||
                        format.kind == ReportFormat::Kind::Number;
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
    if (format.kind == ReportFormat::Kind::Text && type == QMetaType::QString) {
        appendText(*static_cast<const QString *>(value.constData()));
        return;
    }
    appendText(formatReportPlainValue(value, format));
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
        appendText(fields.at(i));
    }
    line_ += "\r\n";
    file_.write(line_);
}

bool CsvReportSink::finish(QString *error)
{
    return file_.close(error);
}
