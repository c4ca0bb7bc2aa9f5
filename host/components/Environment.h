#pragma once
// The host's environment: the values the environment services (FiliProc, ModuFili, WebURL,
// DBPict, ...) answer with, read from the host settings file, a QSettings INI file:
//
//   [environment]
//   branch=0001                 current branch code (FiliProc)
//   branchName=MATRIZ           its name (NomeFiliProc)
//   perBranch=false             per-branch mode (ModuFili): true/false, 1/0, sim/não, s/n
//   [server]
//   url=127.0.0.1               application server address (WebURL); or several, tried in
//                               turn: "127.0.0.1:8211, 127.0.0.1:8212" (see ServerAddressList.h)
//   port=8211                   its port, 1 to 65535 (WebPort): that of an entry without one
//   connectTimeoutMs=5000       optional: milliseconds to wait for the server to accept a connection
//   readTimeoutMs=15000         optional: milliseconds to wait for a remote call's answer
//   tokenFile=server.token      optional: file holding the token the server asks for (relative
//                               to the settings file); its text is sent, never shown
//   [pictures]
//   product="9.99.999;0;_"        edit mask of the product-tree code (DBPict 0)
//   cpf="000.000.000-00;0;_"      optional: DBPict 1
//   cnpj="00.000.000/0000-00;0;_" optional: DBPict 2
//
// Quote a value that holds ';' or ',': in an INI file an unquoted ';' starts a comment, and an
// unquoted ',' splits the value into a list (which is read back joined by ", ").
// An absent key gives the empty text, false or 0. The values are kept in memory once loaded;
// every service call reads them afresh, so a change made with setValue (or another load) shows at
// the next call. Nothing is written back to the file.
//
// There is one current environment per process: the services the screens call take no argument.
// Until a file is loaded or a value is set, the services raise EInvalidOperation.
#include "components_export.h"

#include <QString>
#include <QStringView>
#include <QVariant>

#include <memory>
#include <optional>

// What went wrong while loading a settings file; message is for the user, in Portuguese, and
// names the file.
struct OMV_COMPONENTS_EXPORT EnvironmentError
{
    enum class Code { None, FileNotFound, FileUnreadable, FormatError, InvalidValue };
    Code code = Code::None;
    QString file;
    QString key; // the offending key, for InvalidValue
    QString message;
};

struct OMV_COMPONENTS_EXPORT EnvironmentLoadResult
{
    EnvironmentError error;
    bool ok() const { return error.code == EnvironmentError::Code::None; }
};

struct EnvironmentPrivate;

class OMV_COMPONENTS_EXPORT Environment
{
public:
    // The INI keys the services read.
    static constexpr QStringView BranchKey = u"environment/branch";
    static constexpr QStringView BranchNameKey = u"environment/branchName";
    static constexpr QStringView PerBranchKey = u"environment/perBranch";
    static constexpr QStringView ServerUrlKey = u"server/url";
    static constexpr QStringView ServerPortKey = u"server/port";
    static constexpr QStringView ServerConnectTimeoutKey = u"server/connectTimeoutMs";
    static constexpr QStringView ServerReadTimeoutKey = u"server/readTimeoutMs";
    static constexpr QStringView ServerTokenFileKey = u"server/tokenFile";
    static constexpr QStringView ProductPictureKey = u"pictures/product";
    static constexpr QStringView CpfPictureKey = u"pictures/cpf";
    static constexpr QStringView CnpjPictureKey = u"pictures/cnpj";
    // Background report runs at once, 1 to 16 (read by the report screens' run queue).
    static constexpr QStringView MaxConcurrentRunsKey = u"reports/maxConcurrentRuns";

    static Environment &current();

    // Reads the settings file and, when it is readable and its values are well formed, makes its
    // values the current environment. On an error the current environment is left as it was.
    [[nodiscard]] static EnvironmentLoadResult load(const QString &path);

    // True once a file was loaded or a value set.
    bool isLoaded() const;
    // The file the values came from; empty when they were only set in code.
    QString fileName() const;
    // Forgets every value: the services raise again until the next load.
    void clear();

    // Any key of the file, as "group/key".
    QVariant value(QStringView key) const;
    // Changes a value in memory only (tests, and the host's command-line overrides).
    void setValue(QStringView key, const QVariant &value);

    // The typed values. Each raises EInvalidOperation before anything was loaded, and
    // EConvertError for a value that does not convert (possible only through setValue).
    QString branch() const;
    QString branchName() const;
    bool perBranch() const;
    QString serverUrl() const;
    int serverPort() const;
    // The application server's time-outs in milliseconds; 0 when the file sets none.
    int serverConnectTimeout() const;
    int serverReadTimeout() const;
    // The token file as an absolute path (relative ones beside the settings file); empty when
    // none is set.
    QString serverTokenFile() const;
    // The edit mask stored for a picture type (see TPictType); empty when absent.
    QString picture(int type) const;

    // The readings of a value, shared by load (which reports a bad one) and the typed values.
    static std::optional<bool> parseBool(const QVariant &value);
    static std::optional<int> parsePort(const QVariant &value);
    // Milliseconds, a whole number from 1 to 3,600,000 (one hour).
    static std::optional<int> parseMilliseconds(const QVariant &value);

private:
    Environment();
    ~Environment();
    Q_DISABLE_COPY(Environment)

    void requireLoaded() const;
    int timeout(QStringView key) const;

    std::unique_ptr<EnvironmentPrivate> d;
};
