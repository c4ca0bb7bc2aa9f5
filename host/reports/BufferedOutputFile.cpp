/*
 * Gathers small writes in memory and passes them to the file in blocks. A failed block only sets a
 * flag, so the caller learns of it from close.
 */
#include "BufferedOutputFile.h"

using namespace Qt::StringLiterals;

bool BufferedOutputFile::open(const QString &path, QString *error)
{
    file_.setFileName(path);
    if (!file_.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        *error = u"Não foi possível gravar '%1': %2"_s.arg(path, file_.errorString());
        return false;
    }
    return true;
}

void BufferedOutputFile::flush()
{
    if (file_.write(buffer_) != buffer_.size())
        failed_ = true;
    buffer_.clear();
}

bool BufferedOutputFile::close(QString *error)
{
    // Writes the remainder that never reached the 65536-byte threshold.
    flush();
    file_.close();
    if (failed_ || file_.error() != QFileDevice::NoError) {
        *error = u"Não foi possível gravar '%1': %2"_s.arg(file_.fileName(), file_.errorString());
        return false;
    }
    return true;
}
