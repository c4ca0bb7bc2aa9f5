#include "CsvReportSink.h"

#include "ReportValueFormat.h"

using namespace Qt::StringLiterals;

namespace {
constexpr qsizetype flushAt = 1 << 16;
}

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
    file_.setFileName(path);
    if (!file_.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        *error = u"Não foi possível gravar '%1': %2"_s.arg(path, file_.errorString());
        return false;
    }
    buffer_ = QByteArrayLiteral("\xEF\xBB\xBF");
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
    for (int i = 0; i < fields.size(); ++i) {
        if (i > 0)
            buffer_ += ';';
        buffer_ += quoted(fields.at(i)).toUtf8();
    }
    buffer_ += "\r\n";
    if (buffer_.size() >= flushAt)
        flush();
}

void CsvReportSink::flush()
{
    if (file_.write(buffer_) != buffer_.size())
        writeFailed_ = true;
    buffer_.clear();
}

bool CsvReportSink::finish(QString *error)
{
    flush();
    file_.close();
    if (writeFailed_ || file_.error() != QFileDevice::NoError) {
        *error = u"Não foi possível gravar '%1': %2"_s.arg(file_.fileName(), file_.errorString());
        return false;
    }
    return true;
}
