// The environment services read from a real settings file: values, per-branch mode, server,
// pictures and their levels, changes between calls, and the load errors that name the file.
#include "support/TempFiles.h"
#include <components/Environment.h>
#include <components/EnvironmentServices.h>

#include <vcl/Exceptions.h>

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <ostream>
#include <string>

using namespace Qt::StringLiterals;

namespace {

// Turns Qt text into UTF-8 bytes, so the checks can compare it with plain string literals and a
// failure prints readable text instead of a QString dump.
std::string s(const QString &text)
{
    return text.toStdString();
}

// Environment::current() is one object shared by the whole process. Clearing it both before and
// after each test keeps a loaded file from leaking into the next one, whatever order the tests run
// in.
class EnvironmentTest : public ::testing::Test
{
protected:
    // A fatal failure here keeps the test body from running, so no test goes on to write settings
    // into a temporary directory that could not be created.
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        Environment::current().clear();
    }
    void TearDown() override { Environment::current().clear(); }

    QString write(const QString &name, const QByteArray &content)
    {
        return files.write(name, content);
    }

    // Writes the good settings file that most tests start from. The branch name is quoted because
    // the INI reader splits an unquoted value at its comma, and the pictures are quoted because an
    // unquoted semicolon starts a comment. There is no cnpj picture, which the tests use as the
    // absent case.
    QString hostSettings()
    {
        return write(u"omv.ini"_s, "[environment]\n"
                                   "branch=0001\n"
                                   "branchName=\"MATRIZ SÃO PAULO, CENTRO\"\n"
                                   "perBranch=false\n"
                                   "[server]\n"
                                   "url=127.0.0.1\n"
                                   "port=8211\n"
                                   "[pictures]\n"
                                   "product=\"9.99.999;0;_\"\n"
                                   "cpf=\"000.000.000-00;0;_\"\n"
                                   "[database]\n"
                                   "driver=QSQLITE\n");
    }

    TempFiles files;
    // A reference into files, not a second directory. It is bound when the fixture is built, so
    // files has to stay declared above it.
    QTemporaryDir &dir = files.dir;
};

TEST_F(EnvironmentTest, ServicesAnswerFromTheLoadedFile)
{
    // The result is kept rather than tested in place, so that a failed load prints its own message
    // through the assertion below.
    const EnvironmentLoadResult result = Environment::load(hostSettings());
    ASSERT_TRUE(result.ok()) << s(result.error.message);
    EXPECT_EQ(s(FiliProc()), "0001");
    EXPECT_EQ(s(NomeFiliProc()), "MATRIZ SÃO PAULO, CENTRO");
    EXPECT_FALSE(ModuFili());
    EXPECT_EQ(s(WebURL()), "127.0.0.1");
    EXPECT_EQ(WebPort(), 8211);
    EXPECT_EQ(s(DBPict(ptProduto)), "9.99.999;0;_");
    EXPECT_EQ(s(DBPict(ptCpf)), "000.000.000-00;0;_");
    EXPECT_EQ(s(DBPict(ptCnpj)), ""); // absent
    // The mask 9.99.999 has three digit groups parted by dots, so the picture counts three levels;
    // the fields after the semicolons add none.
    EXPECT_EQ(DBPictObj(ptProduto).GetTtNiveis(), 3);
    EXPECT_EQ(s(Environment::current().value(u"database/driver").toString()), "QSQLITE");
    EXPECT_TRUE(Environment::current().fileName().endsWith(u"omv.ini"_s));
}

// An unquoted list (the INI reader splits it at the commas) reads back as written.
TEST_F(EnvironmentTest, SeveralServersReadBackAsOneList)
{
    // The entries are spaced unevenly on purpose: a comma with a blank, then a comma without one.
    // Only the first two carry their own port; the third leaves it to the separate port key.
    const QString file = write(u"servers.ini"_s, "[server]\nurl=127.0.0.1:8211, [::1]:8212,srv-c\n"
                                                 "port=8300\n");
    const EnvironmentLoadResult result = Environment::load(file);
    ASSERT_TRUE(result.ok()) << s(result.error.message);
    // The split entries come back joined by a comma and one blank, so srv-c gains a blank that the
    // file did not have.
    EXPECT_EQ(s(WebURL()), "127.0.0.1:8211, [::1]:8212, srv-c");
    EXPECT_EQ(WebPort(), 8300);
}

// Values are changed in place first and by a second load afterwards, and the services are asked
// again each time. A service that kept its first answer would fail here.
TEST_F(EnvironmentTest, EveryCallReadsTheCurrentValues)
{
    ASSERT_TRUE(Environment::load(hostSettings()).ok());
    Environment::current().setValue(Environment::PerBranchKey, true);
    Environment::current().setValue(Environment::BranchKey, u"0002"_s);
    EXPECT_TRUE(ModuFili());
    EXPECT_EQ(s(FiliProc()), "0002");
    // The flag now holds text instead of a bool. The Portuguese word for no must turn it off, just
    // as "sim" in the second file turns it on.
    Environment::current().setValue(Environment::PerBranchKey, u"não"_s);
    EXPECT_FALSE(ModuFili());

    // Loading another file replaces every value.
    ASSERT_TRUE(Environment::load(write(u"other.ini"_s, "[environment]\nbranch=0009\n"
                                                        "perBranch=sim\n"))
                    .ok());
    EXPECT_EQ(s(FiliProc()), "0009");
    EXPECT_TRUE(ModuFili());
    // other.ini has no server or pictures section. The address, port and picture of the first file
    // must be gone, which shows as empty text and zero rather than as an error.
    EXPECT_EQ(s(WebURL()), "");
    EXPECT_EQ(WebPort(), 0);
    EXPECT_EQ(s(DBPict(ptProduto)), "");
    EXPECT_EQ(DBPictObj(ptProduto).GetTtNiveis(), 0);
}

// Having nothing loaded is an error, unlike a single absent key in a loaded environment, which
// gives empty text or zero.
TEST_F(EnvironmentTest, ServicesRaiseUntilSomethingIsLoaded)
{
    EXPECT_THROW(FiliProc(), EInvalidOperation);
    EXPECT_THROW(ModuFili(), EInvalidOperation);
    EXPECT_THROW(DBPict(ptProduto), EInvalidOperation);
    // One value set by hand is enough to make the services answer; no file has to be read first.
    Environment::current().setValue(Environment::BranchKey, u"0003"_s);
    EXPECT_EQ(s(FiliProc()), "0003");
    // The environment holds a value by now, so this refusal comes from the picture number itself
    // and not from the empty state tested above.
    EXPECT_THROW(DBPict(7), EInvalidOperation);
    // Setting a value does not check it. The text is accepted here, and the conversion error is
    // raised only when WebPort reads it as a number; a load would have refused it at once.
    Environment::current().setValue(Environment::ServerPortKey, u"porta"_s);
    EXPECT_THROW(WebPort(), EConvertError);
}

// One row of the load error table: the content of a settings file and the error that loading it
// must give.
struct LoadErrorCase
{
    // Becomes the last part of the test's name, so it must be unique in the table and use only
    // letters, digits and underscores.
    const char *name;
    QByteArray content; // written to bad.ini; null: no file at all
    EnvironmentError::Code code;
    // Only the start of the message is compared, because the temporary path that follows differs
    // from run to run.
    QString messageStart;
    // The section and key at fault, or empty when the error concerns the file as a whole, as with
    // a missing file or a wrong encoding.
    QString key;
};

// Lets GoogleTest print a failing row by its name instead of by the raw bytes of the struct.
std::ostream &operator<<(std::ostream &out, const LoadErrorCase &c)
{
    return out << c.name;
}

// Takes the parameter through WithParamInterface because EnvironmentTest already derives from
// Test; TestWithParam would bring in a second Test base.
class LoadErrorTable : public EnvironmentTest, public ::testing::WithParamInterface<LoadErrorCase>
{
};

TEST_P(LoadErrorTable, ReportsTheFileAndKeepsTheCurrentValues)
{
    // A good file is loaded first, so that the last check can tell a load that left the values
    // alone from one that cleared or half replaced them.
    ASSERT_TRUE(Environment::load(hostSettings()).ok());
    const LoadErrorCase &row = GetParam();
    // A null content and an empty one are different cases: for null the path is only put together
    // and nothing is written, which is how the missing file row gets its error.
    const QString path = row.content.isNull() ? dir.filePath(u"bad.ini"_s)
                                              : write(u"bad.ini"_s, row.content);
    const EnvironmentLoadResult result = Environment::load(path);
    EXPECT_FALSE(result.ok());
    EXPECT_EQ(result.error.code, row.code);
    EXPECT_EQ(s(result.error.file), s(path));
    EXPECT_TRUE(result.error.message.startsWith(row.messageStart)) << s(result.error.message);
    EXPECT_TRUE(result.error.message.contains(path)) << s(result.error.message);
    EXPECT_EQ(s(result.error.key), s(row.key));
    // Branch 0001 comes from the good file loaded at the start. Since it still answers, the failed
    // load changed nothing, even in rows whose own content has a readable branch.
    EXPECT_EQ(s(FiliProc()), "0001");
}

// Some rows need care with escapes. The dangling escape is written with four backslashes: C++
// makes two of them, the INI reader one, and the mask then ends in a backslash with nothing after
// it. In the UTF-8 row, \xC3 opens a two-byte sequence but is followed by a plain O, which cannot
// continue it. Ports 70000 and 99999 are numbers, but above 65535.
INSTANTIATE_TEST_SUITE_P(
    Files, LoadErrorTable,
    ::testing::Values(
        LoadErrorCase{"missing_file", QByteArray(), EnvironmentError::Code::FileNotFound,
                      u"Arquivo de configurações '"_s, u""_s},
        LoadErrorCase{"bad_port", "[server]\nport=80a\n", EnvironmentError::Code::InvalidValue,
                      u"Valor inválido para 'server/port'"_s, u"server/port"_s},
        LoadErrorCase{"port_out_of_range", "[server]\nport=70000\n",
                      EnvironmentError::Code::InvalidValue, u"Valor inválido para 'server/port'"_s,
                      u"server/port"_s},
        LoadErrorCase{"server_list_with_a_bad_port",
                      "[server]\nurl=127.0.0.1:8211, 127.0.0.1:99999\n",
                      EnvironmentError::Code::InvalidValue, u"Valor inválido para 'server/url'"_s,
                      u"server/url"_s},
        LoadErrorCase{"bad_per_branch", "[environment]\nperBranch=talvez\n",
                      EnvironmentError::Code::InvalidValue,
                      u"Valor inválido para 'environment/perBranch'"_s, u"environment/perBranch"_s},
        // Latin-1 bytes: QSettings would read "MATRIZ S\uFFFDO PAULO".
        LoadErrorCase{"not_utf8", "[environment]\nbranch=0001\nbranchName=MATRIZ S\xC3O PAULO\n",
                      EnvironmentError::Code::FormatError, u"O arquivo de configurações '"_s,
                      u""_s},
        LoadErrorCase{"picture_save_literals_not_0_or_1", "[pictures]\nproduct=\"9.99.999;x;_\"\n",
                      EnvironmentError::Code::InvalidValue,
                      u"Máscara inválida em 'pictures/product'"_s, u"pictures/product"_s},
        LoadErrorCase{"picture_long_blank", "[pictures]\ncpf=\"000.000.000-00;0;__\"\n",
                      EnvironmentError::Code::InvalidValue, u"Máscara inválida em 'pictures/cpf'"_s,
                      u"pictures/cpf"_s},
        LoadErrorCase{"picture_four_fields", "[pictures]\nproduct=\"9.99;0;_;x\"\n",
                      EnvironmentError::Code::InvalidValue,
                      u"Máscara inválida em 'pictures/product'"_s, u"pictures/product"_s},
        LoadErrorCase{"picture_without_input", "[pictures]\ncnpj=\"..-;0;_\"\n",
                      EnvironmentError::Code::InvalidValue,
                      u"Máscara inválida em 'pictures/cnpj'"_s, u"pictures/cnpj"_s},
        LoadErrorCase{"picture_dangling_escape", "[pictures]\nproduct=\"9.99\\\\\"\n",
                      EnvironmentError::Code::InvalidValue,
                      u"Máscara inválida em 'pictures/product'"_s, u"pictures/product"_s},
        LoadErrorCase{"zero_read_timeout", "[server]\nreadTimeoutMs=0\n",
                      EnvironmentError::Code::InvalidValue,
                      u"Valor inválido para 'server/readTimeoutMs'"_s, u"server/readTimeoutMs"_s},
        LoadErrorCase{"fractional_connect_timeout", "[server]\nconnectTimeoutMs=2.5\n",
                      EnvironmentError::Code::InvalidValue,
                      u"Valor inválido para 'server/connectTimeoutMs'"_s,
                      u"server/connectTimeoutMs"_s},
        // Read as "9.99.999" with the rest a comment: the product codes would keep literals.
        LoadErrorCase{"picture_unquoted_semicolon", "[pictures]\nproduct=9.99.999;0;_\n",
                      EnvironmentError::Code::InvalidValue,
                      u"A máscara 'pictures/product' no arquivo de configurações"_s,
                      u"pictures/product"_s},
        LoadErrorCase{"runs_over_the_limit", "[reports]\nmaxConcurrentRuns=17\n",
                      EnvironmentError::Code::InvalidValue,
                      u"Valor inválido para 'reports/maxConcurrentRuns'"_s,
                      u"reports/maxConcurrentRuns"_s},
        LoadErrorCase{"runs_not_a_number", "[reports]\nmaxConcurrentRuns=dois\n",
                      EnvironmentError::Code::InvalidValue,
                      u"Valor inválido para 'reports/maxConcurrentRuns'"_s,
                      u"reports/maxConcurrentRuns"_s}),
    [](const ::testing::TestParamInfo<LoadErrorCase> &info) {
        return std::string(info.param.name);
    });

TEST_F(EnvironmentTest, TheLineThatIsNotUtf8IsNamed)
{
    // The lone \xC3 byte stands on the third line, after the section header and the branch, and
    // lines are counted from one, hence "linha 3" in the message.
    const QString path = write(u"latin1.ini"_s, "[environment]\nbranch=0001\nbranchName=S\xC3O\n");
    const EnvironmentLoadResult result = Environment::load(path);
    ASSERT_FALSE(result.ok());
    EXPECT_TRUE(result.error.message.contains(u"não está em UTF-8 (linha 3)"_s))
        << s(result.error.message);
}

TEST_F(EnvironmentTest, ServerTimeoutsAndTheTokenFileBesideTheSettings)
{
    ASSERT_TRUE(Environment::load(write(u"omv.ini"_s, "[server]\nconnectTimeoutMs=2500\n"
                                                      "readTimeoutMs=40000\n"
                                                      "tokenFile=server.token\n"))
                    .ok());
    // The reference is taken once and used across the second load, which works because loading
    // refills the current object in place.
    const Environment &env = Environment::current();
    EXPECT_EQ(env.serverConnectTimeout(), 2500);
    EXPECT_EQ(env.serverReadTimeout(), 40000);
    // A relative token file name is resolved against the directory of the settings file, not the
    // working directory. The test never creates server.token, so asking for the path does not need
    // the file to exist.
    EXPECT_EQ(s(env.serverTokenFile()), s(dir.filePath(u"server.token"_s)));

    ASSERT_TRUE(Environment::load(hostSettings()).ok());
    EXPECT_EQ(env.serverConnectTimeout(), 0); // not set: the connection's default stands
    EXPECT_EQ(env.serverReadTimeout(), 0);
    // Without the key the path is empty. Resolving an empty name would give the settings directory
    // itself, which a caller could take for a configured file.
    EXPECT_EQ(s(env.serverTokenFile()), "");
}

// The path exists but cannot be read as a file, so the code must differ from the one for a missing
// file. As SetUp cleared the environment, the failed load must also leave it unloaded.
TEST_F(EnvironmentTest, ADirectoryIsNotASettingsFile)
{
    const EnvironmentLoadResult result = Environment::load(dir.path());
    EXPECT_EQ(result.error.code, EnvironmentError::Code::FileUnreadable);
    EXPECT_TRUE(result.error.message.contains(dir.path()));
    EXPECT_FALSE(Environment::current().isLoaded());
}

// One mask and the number of levels it must count; the name becomes part of the test's name.
struct LevelCase
{
    const char *name;
    QString mask;
    int levels;
};

std::ostream &operator<<(std::ostream &out, const LevelCase &c)
{
    return out << c.name;
}

class LevelTable : public ::testing::TestWithParam<LevelCase>
{
};

TEST_P(LevelTable, CountsTheGroupsBetweenLiterals)
{
    EXPECT_EQ(CodePicture(GetParam().mask).GetTtNiveis(), GetParam().levels);
}

// Levels are runs of input positions, not literals plus one. In "(99)9999" the opening parenthesis
// has no group before it, so the count is 2. In 99\-99 the escaped hyphen still parts two groups.
// Changing the second field from 0 to 1 leaves the count at 3, and an empty mask has none.
INSTANTIATE_TEST_SUITE_P(
    Masks, LevelTable,
    ::testing::Values(LevelCase{"product", u"9.99.999;0;_"_s, 3},
                      LevelCase{"product_keeping_literals", u"9.99.999;1;_"_s, 3},
                      LevelCase{"four_levels", u"99.99.999.999;0;_"_s, 4},
                      LevelCase{"one_level", u"999999;0;_"_s, 1},
                      LevelCase{"cpf", u"000.000.000-00;0;_"_s, 4},
                      LevelCase{"leading_literal", u"(99)9999;0;_"_s, 2},
                      LevelCase{"escaped_literal", u"99\\-99;0;_"_s, 2},
                      LevelCase{"empty", u""_s, 0}),
    [](const ::testing::TestParamInfo<LevelCase> &info) { return std::string(info.param.name); });

TEST(CodePicture, LevelLengthsFollowTheMask)
{
    const CodePicture picture(u"9.99.999;0;_"_s);
    // 9, 99 and 999 give the lengths 1, 2 and 3, from left to right. The extra parentheses keep
    // the macro from taking the commas in the braces as argument separators.
    EXPECT_EQ(picture.LevelLengths(), (QList<int>{1, 2, 3}));
    EXPECT_EQ(s(picture.EditMask()), "9.99.999;0;_");
}

} // namespace
