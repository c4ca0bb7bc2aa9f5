#pragma once
// A host settings file in a temporary folder, as the host reads it: the environment services'
// values, the database (the tests' demo database when OMV_TEST_DB names one) and the packages.
#include <QList>
#include <QString>
#include <QTemporaryDir>
#include <QVariant>

#include <utility>

class TestSettingsFile
{
public:
    using Values = QList<std::pair<QString, QVariant>>;

    // The demo environment: branch "0001", per-branch mode as given, the product picture
    // "9.99.999;0;_", the server on 127.0.0.1:8211, then overrides (same keys win).
    explicit TestSettingsFile(bool perBranch = false, const Values &overrides = {});

    QString path() const { return path_; }
    QString folder() const { return dir_.path(); }
    // Writes more keys into the file.
    void set(const Values &values);

    // The real screen package: $OMV_BUILD_DIR/lib/libomv07230.so.
    static QString screenPackage();
    static QString buildDir();

private:
    QTemporaryDir dir_;
    QString path_;
};
