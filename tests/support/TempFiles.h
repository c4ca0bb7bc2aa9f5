#pragma once
// A throw-away folder that tests write small files into (settings, password files).
#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <gtest/gtest.h>

class TempFiles
{
public:
    // Writes content to name inside the folder and returns the file's path.
    QString write(const QString &name, const QByteArray &content)
    {
        const QString path = dir.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
        file.write(content);
        return path;
    }

    QTemporaryDir dir;
};
