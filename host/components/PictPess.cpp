#include "PictPess.h"

using namespace Qt::StringLiterals;

QString PictPess(const QString &personType)
{
    const QString type = personType.trimmed().toUpper();
    if (type == u"F"_s)
        return u"000.000.000-00;0;_"_s;
    if (type == u"J"_s)
        return u"00.000.000/0000-00;0;_"_s;
    return {};
}
