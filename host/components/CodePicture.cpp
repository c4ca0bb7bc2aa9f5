#include "CodePicture.h"

#include <vcl/EditMask.h>

CodePicture::CodePicture(const QString &editMask) : editMask_(editMask)
{
    const ::EditMask mask(editMask);
    int run = 0;
    for (const ::EditMask::Position &position : mask.positions()) {
        if (position.input) {
            ++run;
        } else if (run > 0) {
            levelLengths_.append(run);
            run = 0;
        }
    }
    if (run > 0)
        levelLengths_.append(run);
}
