#pragma once
// A file written through a buffer of its own, for the text sinks: one write error is remembered
// and reported by close, in Portuguese, with the file's name.
#include <QByteArray>
#include <QFile>
#include <QString>

class BufferedOutputFile
{
public:
    bool open(const QString &path, QString *error);
    void write(const QByteArray &bytes)
    {
        buffer_ += bytes;
        if (buffer_.size() >= flushAt)
            flush();
    }
    bool close(QString *error);

private:
    static constexpr qsizetype flushAt = 1 << 16;
    void flush();

    QFile file_;
    QByteArray buffer_;
    bool failed_ = false;
};
