#pragma once
// A code picture: the edit mask of a hierarchical code (such as the product tree "9.99.999;0;_")
// and what the screens ask of it. GetTtNiveis is the number of levels: the groups of input
// positions separated by literals ("9.99.999" has 3; the empty mask has 0).
#include "components_export.h"

#include <QList>
#include <QString>

class OMV_COMPONENTS_EXPORT CodePicture
{
public:
    CodePicture() = default;
    explicit CodePicture(const QString &editMask);

    // Why editMask is not a well-formed picture ("mask;saveLiterals;blank" with at least one input
    // position, saveLiterals 0 or 1, blank one character, no dangling '\'), in Portuguese; empty
    // when it is.
    static QString maskError(const QString &editMask);

    QString EditMask() const { return editMask_; }
    int GetTtNiveis() const { return int(levelLengths_.size()); }
    // The number of input positions of each level, first level first ({1, 2, 3} for "9.99.999").
    QList<int> LevelLengths() const { return levelLengths_; }

private:
    QString editMask_;
    QList<int> levelLengths_;
};
