#include "OutputTargets.h"

using namespace Qt::StringLiterals;

QString OutputTargets::check(const QList<std::pair<QString, QString>> &outputs,
                             const OutputPathRule &rule)
{
    for (const auto &[option, path] : outputs) {
        if (path.isEmpty())
            continue;
        // A folder that does not exist is not a refusal: the writing fails and says so.
        if (const OutputPathRule::Decision decision = rule.check(path); decision.refused)
            return option + u": "_s + decision.error;
    }
    return {};
}
