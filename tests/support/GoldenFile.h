#pragma once
// A golden file: the text a test produces, compared with the copy kept in the source tree. A
// difference fails with the lines that differ, as a unified diff shows them ("-" the kept line,
// "+" the produced one, under "@@ -N +M @@" with the line numbers of both). With
// OMV_UPDATE_GOLDEN=1 in the environment the produced text is written over the kept copy and the
// check passes: for a deliberate change, whose diff is then read in review.
#include <QString>
#include <QStringList>
#include <gtest/gtest.h>

// The differences between two texts, line by line, with `context` unchanged lines around each;
// empty when they are the same.
QString goldenLineDiff(const QStringList &kept, const QStringList &produced, int context = 2);

// Compares produced with the file at path (or rewrites the file, see above).
::testing::AssertionResult matchesGoldenFile(const QString &path, const QString &produced);
