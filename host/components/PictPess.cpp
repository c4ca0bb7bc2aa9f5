/*
 * Chooses an edit mask by person type, preferring the picture of the loaded environment to a fixed
 * one.
 */
#include "PictPess.h"

#include "Environment.h"
#include "TPictType.h"

using namespace Qt::StringLiterals;

namespace {

QString pictureOr(TPictType type, const QString &standard)
{
    const Environment &environment = Environment::current();
    // An environment not loaded yields an empty picture, so one test below covers both that and a
    // setting left blank.
    const QString picture = environment.isLoaded() ? environment.picture(type) : QString();
    return picture.isEmpty() ? standard : picture;
}

} // namespace

QString PictPess(const QString &personType)
{
    const QString type = personType.trimmed().toUpper();
    if (type == u"F"_s)
        return pictureOr(ptCpf, u"000.000.000-00;0;_"_s);
    if (type == u"J"_s)
        return pictureOr(ptCnpj, u"00.000.000/0000-00;0;_"_s);
    return {};
}
