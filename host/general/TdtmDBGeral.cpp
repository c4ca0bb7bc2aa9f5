/*
 * Builds the shared connection, database and transaction as one chain and configures the
 * connection from the settings file. ConfigureFromFile checks everything first and changes the
 * connection only at the end; opening is left to Connect or a later use. One module can be
 * installed for the whole process and is reached through instance().
 */
#include "TdtmDBGeral.h"

#include <vcl/TADOConnection.h>
#include <vcl/TDatabase.h>
#include <vcl/TTransaction.h>

#include <QPointer>

using namespace Qt::StringLiterals;

namespace {
// The one process-wide reference the host installs, like the VCL's global dtmDBGeral.
QPointer<TdtmDBGeral> &installed()
{
    // The pointer does not own the module and turns null when the module is destroyed, so
    // instance() cannot return a dangling one.
    static QPointer<TdtmDBGeral> module;
    return module;
}
} // namespace

TdtmDBGeral::TdtmDBGeral(QObject *owner)
    : QObject(owner), adcGeral(new TADOConnection(this)), dtbGeral(new TDatabase(this)),
      ibtGeral(new TTransaction(this))
{
    setObjectName(u"dtmDBGeral"_s);
    adcGeral->setObjectName(u"adcGeral"_s);
    dtbGeral->setObjectName(u"dtbGeral"_s);
    ibtGeral->setObjectName(u"ibtGeral"_s);
    dtbGeral->SetConnection(adcGeral);
    ibtGeral->SetDefaultDatabase(dtbGeral);
}

TdtmDBGeral::~TdtmDBGeral() = default;

DatabaseSettingsResult TdtmDBGeral::ConfigureFromFile(const QString &settingsFile)
{
    DatabaseSettingsResult result = readDatabaseSettings(settingsFile);
    if (!result.ok())
        return result;
    // Read before anything is applied, so a bad [replica] leaves the connection alone even when
    // [database] is good. The result then holds the parsed params beside the error: ask ok()
    // before using them.
    const ReplicaSettingsResult replica = readReplicaSettings(settingsFile);
    if (!replica.ok()) {
        result.error = replica.error;
        return result;
    }
    if (replica.replica && result.params.driver != u"QPSQL"_s) {
        // The reports' statements are written for the primary's engine.
        result.error = {DatabaseSettingsError::Code::InvalidValue, settingsFile,
                        u"replica/host"_s,
                        u"Configuração inválida em %1: a seção [replica] só vale com um banco "
                        u"PostgreSQL em [database] (driver=QPSQL)."_s.arg(settingsFile)};
        return result;
    }
    result.warnings += replica.warnings;
    Configure(result.params);
    // Also set when empty, so a file without [replica] takes away a standby configured earlier.
    adcGeral->SetReplica(replica.replica);
    return result;
}

void TdtmDBGeral::Configure(const TConnectionParams &params)
{
    adcGeral->SetParams(params);
}

void TdtmDBGeral::Connect()
{
    adcGeral->Open();
}

TdtmDBGeral *TdtmDBGeral::instance()
{
    return installed().data();
}

void TdtmDBGeral::setInstance(TdtmDBGeral *module)
{
    installed() = module;
}
