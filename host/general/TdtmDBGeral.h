#pragma once
// The general package's data module dtmDBGeral: the shared database objects that every screen's
// queries run over. adcGeral is the connection; dtbGeral the database, standing on adcGeral;
// ibtGeral the transaction on dtbGeral. None connects before a query (or Connect) needs it.
//
// The host makes one per process from its settings file (see DatabaseSettings.h) and installs it
// with setInstance; dtmDBGeral() then reaches it. Tests make their own, configured from a file
// or directly with Configure.
#include "DatabaseSettings.h"
#include "general_export.h"

#include <QObject>

class TADOConnection;
class TDatabase;
class TTransaction;

class OMV_GENERAL_EXPORT TdtmDBGeral : public QObject
{
    Q_OBJECT
public:
    explicit TdtmDBGeral(QObject *owner = nullptr);
    ~TdtmDBGeral() override;

    TADOConnection *const adcGeral;
    TDatabase *const dtbGeral;
    TTransaction *const ibtGeral;

    // Reads the [database] group of the settings file and, when it is well formed, configures the
    // connection with it (closing it if open), and the [replica] standby beside it (none when
    // the group is absent). On an error the configuration stays as it was.
    [[nodiscard]] DatabaseSettingsResult ConfigureFromFile(const QString &settingsFile);
    void Configure(const TConnectionParams &params);
    // Connects now; raises EDatabaseError naming the database (never the password).
    void Connect();

    // The process's data module, or null until the host installed one. A destroyed module
    // leaves none.
    static TdtmDBGeral *instance();
    static void setInstance(TdtmDBGeral *module);
};

inline TdtmDBGeral *dtmDBGeral()
{
    return TdtmDBGeral::instance();
}
