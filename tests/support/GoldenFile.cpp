/*
 * Compares a produced text with a kept file, or rewrites that file when the environment asks for
 * it, and explains a mismatch as a line diff. matchesGoldenFile compares the whole strings and
 * splits them into lines only when they differ. goldenLineDiff then takes the steps from
 * editScript and groups them into hunks.
 */
#include "GoldenFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <algorithm>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

struct Step
{
    char kind; // ' ' both, '-' kept only, '+' produced only
    int kept;  // line index in kept (for ' ' and '-')
    // Both indexes are set in every step: for a one-sided step the other one is the next line of
    // its text, which the hunk header relies on.
    int produced;
};

// The shortest edit from kept to produced, from the longest common subsequence of lines.
std::vector<Step> editScript(const QStringList &a, const QStringList &b)
{
    const int n = int(a.size()), m = int(b.size());
    // common[i][j] is the number of lines shared by a from i on and b from j on. The extra row and
    // column of zeros stand for a text that has run out, and filling from the end has the needed
    // neighbours ready.
    std::vector<std::vector<int>> common(n + 1, std::vector<int>(m + 1, 0));
    for (int i = n - 1; i >= 0; --i) {
        for (int j = m - 1; j >= 0; --j)
            common[i][j] = a.at(i) == b.at(j) ? common[i + 1][j + 1] + 1
                                              : std::max(common[i + 1][j], common[i][j + 1]);
    }
    std::vector<Step> steps;
    int i = 0, j = 0;
    while (i < n || j < m) {
        if (i < n && j < m && a.at(i) == b.at(j)) {
            steps.push_back({' ', i++, j++});
        } else if (i < n && (j == m || common[i + 1][j] >= common[i][j + 1])) {
            // Testing j == m first keeps the table from being read past its last column. On a tie
            // the kept line wins: "x" against "y" gives -x, then +y.
            steps.push_back({'-', i++, j}); // a changed line shows its kept form first
        } else {
            steps.push_back({'+', i, j++});
        }
    }
    return steps;
}

} // namespace

QString goldenLineDiff(const QStringList &kept, const QStringList &produced, int context)
{
    const std::vector<Step> steps = editScript(kept, produced);
    const int count = int(steps.size());
    QString out;
    int at = 0;
    while (at < count) {
        if (steps[at].kind == ' ') {
            ++at;
            continue;
        }
        // A hunk: this change and those at most 2 * context unchanged lines after it, with
        // context around.
        const int begin = std::max(0, at - context);
        int end = at;
        // The bound moves along with end. With a context of 2 and a change at step 3, a change at
        // step 8 joins the hunk, while one at step 9 starts its own; the hunks then cover up to 5
        // and from 7, so they never overlap.
        for (int k = at; k < count && k <= end + 2 * context + 1; ++k) {
            if (steps[k].kind != ' ')
                end = k;
        }
        end = std::min(count - 1, end + context);
        int keptLines = 0, producedLines = 0;
        for (int k = begin; k <= end; ++k) {
            keptLines += steps[k].kind != '+' ? 1 : 0;
            producedLines += steps[k].kind != '-' ? 1 : 0;
        }
        // Line numbers count from 1. Kept lines a, b against produced a, c give "@@ -1,2 +1,2 @@".
        out += u"@@ -%1,%2 +%3,%4 @@\n"_s.arg(steps[begin].kept + 1)
                   .arg(keptLines)
                   .arg(steps[begin].produced + 1)
                   .arg(producedLines);
        for (int k = begin; k <= end; ++k) {
            const Step &s = steps[k];
            out += QChar::fromLatin1(s.kind) +
                   (s.kind == '+' ? produced.at(s.produced) : kept.at(s.kept)) + u'\n';
        }
        at = end + 1;
    }
    return out;
}

::testing::AssertionResult matchesGoldenFile(const QString &path, const QString &produced)
{
    if (qEnvironmentVariable("OMV_UPDATE_GOLDEN") == u"1"_s) {
        QDir().mkpath(QFileInfo(path).absolutePath());
        // QSaveFile replaces the target only on commit, so a failed write leaves the kept copy as
        // it was.
        QSaveFile out(path);
        const QByteArray bytes = produced.toUtf8();
        if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size() || !out.commit())
            return ::testing::AssertionFailure() << "could not write " << path.toStdString() << ": "
                                                 << out.errorString().toStdString();
        return ::testing::AssertionSuccess();
    }
    QFile in(path);
    if (!in.open(QIODevice::ReadOnly))
        return ::testing::AssertionFailure()
               << "no golden file " << path.toStdString() << " (" << in.errorString().toStdString()
               << "); write it with OMV_UPDATE_GOLDEN=1 and review it";
    const QString kept = QString::fromUtf8(in.readAll());
    if (kept == produced)
        return ::testing::AssertionSuccess();
    const QString diff = goldenLineDiff(kept.split(u'\n'), produced.split(u'\n'));
    return ::testing::AssertionFailure()
           << "the produced text differs from " << path.toStdString()
           << " (- kept, + produced; OMV_UPDATE_GOLDEN=1 rewrites it after a deliberate change):\n"
           << (diff.isEmpty() ? u"(only in line endings or encoding)\n"_s : diff).toStdString();
}
