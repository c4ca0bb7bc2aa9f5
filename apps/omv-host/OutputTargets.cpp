#include "OutputTargets.h"

using namespace Qt::StringLiterals;

QString OutputTargets::check(const QList<std::pair<QString, QString>> &outputs,
                             const OutputPathRule &rule)
{
    for (const auto &[option, path] : outputs) {
        if (path.isEmpty())
            continue;
        if (const OutputPathRule::Decision decision = rule.check(path); !decision.ok())
            return option + u": "_s + decision.error;
    }
    return {};
}
