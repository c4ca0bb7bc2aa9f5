// The runtime folder the host names when XDG_RUNTIME_DIR is unset: made for the user alone in the
// temporary folder, or found so; a name someone else holds there, open to others, or a link, is
// not used.
#include "HeadlessPlatform.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

// One starting state of the temporary folder and the result expected from it. The parameterized
// test runs prepare first and calls the host's function afterwards.
struct RuntimeDirCase
{
    // Becomes the last part of the test's name, so it must be unique among the cases and made of
    // characters gtest accepts there.
    const char *name;
    // Prepares what the temporary folder holds under the runtime folder's name.
    std::function<void(const QString &path)> prepare;
    // The expected return value; it also decides whether the variable must be set or still unset
    // afterwards.
    bool used;
};

// gtest finds this overload through the struct's namespace and prints the case name in place of
// the object's raw bytes.
void PrintTo(const RuntimeDirCase &c, std::ostream *os)
{
    *os << c.name;
}

// Points TMPDIR at a private folder and clears XDG_RUNTIME_DIR for each case, then puts the
// environment back, since both variables belong to the whole process and would leak into later
// tests.
class RuntimeDir : public ::testing::TestWithParam<RuntimeDirCase>
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(temp.isValid());
        savedTemp = qgetenv("TMPDIR");
        savedRuntime = qgetenv("XDG_RUNTIME_DIR");
        // qgetenv returns an empty array both for an unset variable and for an empty one, so
        // TearDown needs this flag to restore the right state.
        hadRuntime = qEnvironmentVariableIsSet("XDG_RUNTIME_DIR");
        qputenv("TMPDIR", QFile::encodeName(temp.path()));
        qunsetenv("XDG_RUNTIME_DIR");
    }
    void TearDown() override
    {
        qputenv("TMPDIR", savedTemp);
        if (hadRuntime)
            qputenv("XDG_RUNTIME_DIR", savedRuntime);
        else
            qunsetenv("XDG_RUNTIME_DIR");
    }

    QTemporaryDir temp;
    QByteArray savedTemp, savedRuntime;
    bool hadRuntime = false;
};

} // namespace

TEST_P(RuntimeDir, IsTheUsersOwnClosedFolderOrNone)
{
    // The user id is part of the name, so the test must build the same path the host will look
    // for.
    const QString path = temp.path() + u"/omv-runtime-"_s + QString::number(::getuid());
    GetParam().prepare(path);
    EXPECT_EQ(HeadlessPlatform::provideRuntimeDir(), GetParam().used);
    if (GetParam().used) {
        EXPECT_EQ(qEnvironmentVariable("XDG_RUNTIME_DIR"), path);
        struct stat found
        {
        };
        // lstat describes the path itself and does not follow a link. The mask below drops the
        // file type bits, leaving 0700: full access for the owner and none for others.
        ASSERT_EQ(::lstat(QFile::encodeName(path).constData(), &found), 0);
        EXPECT_EQ(found.st_mode & 0777, 0700u);
    } else {
        EXPECT_FALSE(qEnvironmentVariableIsSet("XDG_RUNTIME_DIR"));
    }
}

INSTANTIATE_TEST_SUITE_P(
    HeadlessPlatform, RuntimeDir,
    ::testing::Values(
        RuntimeDirCase{"Missing", [](const QString &) {}, true},
        RuntimeDirCase{"LeftByAnEarlierRun",
                       [](const QString &path) {
                           ASSERT_EQ(::mkdir(QFile::encodeName(path).constData(), 0700), 0);
                       },
                       true},
        RuntimeDirCase{"OpenToOthers",
                       [](const QString &path) {
                           ASSERT_EQ(::mkdir(QFile::encodeName(path).constData(), 0700), 0);
                           // The umask can remove bits from the mode given to mkdir, whereas chmod
                           // sets exactly 0755.
                           ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0755), 0);
                       },
                       false},
        RuntimeDirCase{"ALinkToAnotherFolder",
                       [](const QString &path) {
                           const QString target = path + u"-elsewhere"_s;
                           ASSERT_TRUE(QDir().mkpath(target));
                           // The target is closed to other users, so the link itself is what must
                           // get the path refused.
                           QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner |
                                                             QFile::ExeOwner);
                           ASSERT_TRUE(QFile::link(target, path));
                       },
                       false},
        RuntimeDirCase{"AFile",
                       [](const QString &path) {
                           QFile file(path);
                           ASSERT_TRUE(file.open(QIODevice::WriteOnly));
                       },
                       false}),
    [](const ::testing::TestParamInfo<RuntimeDirCase> &info) {
        return std::string(info.param.name);
    });

TEST(HeadlessPlatform, ARuntimeFolderAlreadyNamedIsKept)
{
    const QByteArray saved = qgetenv("XDG_RUNTIME_DIR");
    const bool had = qEnvironmentVariableIsSet("XDG_RUNTIME_DIR");
    qputenv("XDG_RUNTIME_DIR", "/run/user/elsewhere");
    // False here means nothing was provided, because a value was already set; that value must
    // remain unchanged.
    EXPECT_FALSE(HeadlessPlatform::provideRuntimeDir());
    EXPECT_EQ(qgetenv("XDG_RUNTIME_DIR"), QByteArray("/run/user/elsewhere"));
    if (had)
        qputenv("XDG_RUNTIME_DIR", saved);
    else
        qunsetenv("XDG_RUNTIME_DIR");
}
