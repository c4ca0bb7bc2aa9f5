#include "KnownSettings.h"

#include <QFileInfo>
#include <QSettings>

using namespace Qt::StringLiterals;

const QList<KnownSection> &KnownSettings::sections()
{
    // The README's settings table lists the same.
    static const QList<KnownSection> known = {
        {u"environment"_s, {u"branch"_s, u"branchName"_s, u"perBranch"_s}},
        {u"server"_s,
         {u"url"_s, u"port"_s, u"connectTimeoutMs"_s, u"readTimeoutMs"_s, u"tokenFile"_s}},
        {u"pictures"_s, {u"product"_s, u"cpf"_s, u"cnpj"_s}},
        {u"database"_s,
         {u"driver"_s, u"path"_s, u"host"_s, u"port"_s, u"name"_s, u"user"_s, u"passwordFile"_s,
          u"connectTimeout"_s, u"statementTimeout"_s}},
        // A read-only standby for reports and the pickers' searches.
        {u"replica"_s,
         {u"driver"_s, u"host"_s, u"port"_s, u"name"_s, u"user"_s, u"passwordFile"_s,
          u"connectTimeout"_s, u"statementTimeout"_s, u"maxLagSeconds"_s}},
        // The application server's own section: a host and a server may share one file.
        {u"appserver"_s,
         {u"listen"_s, u"workers"_s, u"tokenFile"_s, u"connections"_s, u"maxBodyBytes"_s,
          u"readTimeoutMs"_s, u"requestTimeoutMs"_s, u"keepAliveSeconds"_s,
          u"connectionsPerAddress"_s, u"hosts"_s, u"origins"_s}},
        // Where the report definitions are kept (ReportStore).
        {u"reports"_s, {u"dir"_s, u"maxConcurrentRuns"_s}},
        {u"packages"_s, {}},
        {u"menu"_s, {}},
    };
    return known;
}

namespace {

const KnownSection *findSection(const QString &name)
{
    for (const KnownSection &section : KnownSettings::sections()) {
        if (section.name == name)
            return &section;
    }
    return nullptr;
}

// A name that differs from a known one only in case, the usual slip.
QString spelledAs(const QString &name, const QStringList &known)
{
    for (const QString &candidate : known) {
        if (candidate.compare(name, Qt::CaseInsensitive) == 0)
            return u" (quis dizer '%1'?)"_s.arg(candidate);
    }
    return {};
}

QStringList sectionNames()
{
    QStringList names;
    for (const KnownSection &section : KnownSettings::sections())
        names.append(section.name);
    return names;
}

} // namespace

QString KnownSettings::check(const QString &settingsFile)
{
    const QString file = QFileInfo(settingsFile).absoluteFilePath();
    QSettings settings(file, QSettings::IniFormat);
    QStringList problems;
    // Keys before any section header land in QSettings' "General" group, read back bare.
    for (const QString &key : settings.childKeys())
        problems.append(u"a chave '%1' está fora de qualquer seção"_s.arg(key));
    for (const QString &group : settings.childGroups()) {
        const KnownSection *section = findSection(group);
        if (!section) {
            problems.append(
                u"seção desconhecida [%1]%2"_s.arg(group, spelledAs(group, sectionNames())));
            continue;
        }
        if (section->keys.isEmpty())
            continue;
        settings.beginGroup(group);
        for (const QString &key : settings.allKeys()) {
            if (!section->keys.contains(key))
                problems.append(u"chave desconhecida '%1/%2'%3"_s.arg(
                    group, key, spelledAs(key, section->keys)));
        }
        settings.endGroup();
    }
    if (problems.isEmpty())
        return {};
    return u"O arquivo de configurações '%1' tem o que o sistema não lê: %2."_s.arg(
        file, problems.join(u"; "_s));
}
