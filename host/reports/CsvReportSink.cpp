#include "CsvReportSink.h"

#include "ReportValueFormat.h"

using namespace Qt::StringLiterals;

QString CsvReportSink::quoted(const QString &field)
{
    const bool needsQuotes = field.contains(u';') || field.contains(u'"') ||
                             field.contains(u'\n') || field.contains(u'\r');
    if (!needsQuotes)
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
    QStringList fields;
    fields.reserve(values.size());
    for (int c = 0; c < values.size(); ++c)
        fields.append(formatReportPlainValue(values.at(c), definition_->columns.at(c).format));
    writeLine(fields);
}

void CsvReportSink::writeLine(const QStringList &fields)
{
    QString line;
    for (int i = 0; i < fields.size(); ++i) {
        if (i > 0)
            line += u';';
        line += quoted(fields.at(i));
    }
    line += u"\r\n"_s;
    file_.write(line.toUtf8());
}

bool CsvReportSink::finish(QString *error)
{
    return file_.close(error);
}
