// omv-host over the real screen package, as a scripted session runs it: --open OMV07230 with the
// control dump and the screenshot, then quit; and omv-screenshot.
#include "HostProcess.h"
#include "module/TestSettingsFile.h"

#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

struct OpenCase
{
    const char *name;
    bool perBranch;
    bool offscreenByItself; // no display and no platform set: a fresh machine
};

void PrintTo(const OpenCase &c, std::ostream *os)
{
    *os << c.name;
}

class OpenScreen : public ::testing::TestWithParam<OpenCase>
{
protected:
    static QJsonObject control(const QJsonObject &dump, const QString &name)
    {
        for (const QJsonValue &v : dump.value(u"controls"_s).toArray()) {
            if (v.toObject().value(u"name"_s).toString() == name)
                return v.toObject();
        }
        ADD_FAILURE() << "the dump has no control " << name.toStdString();
        return {};
    }
};

} // namespace

TEST_P(OpenScreen, DumpsTheShownScreenAndQuits)
{
    const OpenCase &c = GetParam();
    TestSettingsFile settings(c.perBranch);
    settings.set({{u"packages/OMV07230"_s, TestSettingsFile::screenPackage()}});
    const QString dumpFile = settings.folder() + u"/out.json"_s;
    const QString shot = settings.folder() + u"/tela.png"_s;

    const HostRun run = HostProcess::run({u"--config"_s, settings.path(), u"--open"_s,
                                          u"OMV07230"_s, u"--dump-controls"_s, dumpFile,
                                          u"--screenshot"_s, shot, u"--quit-after-open"_s},
                                         c.offscreenByItself);
    ASSERT_FALSE(run.crashed) << run.standardError.toStdString();
    ASSERT_EQ(run.exitCode, 0) << run.standardError.toStdString();

    QFile file(dumpFile);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QJsonParseError error{};
    const QJsonObject dump = QJsonDocument::fromJson(file.readAll(), &error).object();
    ASSERT_EQ(error.error, QJsonParseError::NoError) << error.errorString().toStdString();
    EXPECT_EQ(dump.value(u"screen"_s).toObject().value(u"class"_s).toString(), u"TfrmMovPed"_s);

    const QJsonObject code = control(dump, u"edtCdFilial"_s);
    EXPECT_EQ(code.value(u"text"_s).toString(), u"0001"_s);
    EXPECT_EQ(code.value(u"focused"_s).toBool(), !c.perBranch);
    EXPECT_EQ(code.value(u"enabled"_s).toBool(), !c.perBranch);
    EXPECT_EQ(code.value(u"tag"_s).toInt(), c.perBranch ? 99 : 0);
    EXPECT_TRUE(control(dump, u"rbtLancamento"_s).value(u"checked"_s).toBool());
    for (const QString &date : {u"depDe"_s, u"depAte"_s, u"depEntregaDe"_s, u"depEntregaAte"_s})
        EXPECT_EQ(control(dump, date).value(u"text"_s).toString(), QString()) << date.toStdString();
    EXPECT_FALSE(control(dump, u"grbLocalDeEntrega"_s).value(u"enabled"_s).toBool());
    EXPECT_EQ(control(dump, u"medProdIni"_s).value(u"editMask"_s).toString(), u"9.99.999;0;_"_s);

    QStringList tabOrder;
    for (const QJsonValue &v : dump.value(u"tabOrder"_s).toArray())
        tabOrder.append(v.toString());
    const qsizetype combo = tabOrder.indexOf(u"cbbReportNames"_s);
    ASSERT_GE(combo, 0) << tabOrder.join(u' ').toStdString();
    if (c.perBranch) {
        EXPECT_FALSE(tabOrder.contains(u"edtCdFilial"_s)) << "disabled in per-branch mode";
        EXPECT_TRUE(dump.value(u"focusedControl"_s).toString().startsWith(u"rbt"_s))
            << "the focus is in the movement box";
    } else {
        ASSERT_LT(combo + 1, tabOrder.size());
        EXPECT_EQ(tabOrder.at(combo + 1), u"edtCdFilial"_s) << tabOrder.join(u' ').toStdString();
        EXPECT_EQ(dump.value(u"focusedControl"_s).toString(), u"edtCdFilial"_s);
    }

    const QImage image(shot);
    EXPECT_FALSE(image.isNull()) << "no screenshot";
    EXPECT_GT(image.width(), 400);
}

INSTANTIATE_TEST_SUITE_P(OmvHost, OpenScreen,
                         ::testing::Values(OpenCase{"PerBranchOffOnAFreshMachine", false, true},
                                           OpenCase{"PerBranchOn", true, false}),
                         [](const ::testing::TestParamInfo<OpenCase> &info) {
                             return std::string(info.param.name);
                         });

TEST(OmvScreenshot, WritesThePictureOfAFreshScreen)
{
    TestSettingsFile scratch;
    const QString shot = scratch.folder() + u"/tela.png"_s;
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
    process.setProcessEnvironment(environment);
    process.start(HostProcess::executable(u"omv-screenshot"_s), {shot});
    ASSERT_TRUE(process.waitForFinished(60000));
    ASSERT_EQ(process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    const QImage image(shot);
    ASSERT_FALSE(image.isNull());
    EXPECT_GT(image.width(), 400);
    EXPECT_GT(image.height(), 300);
}
