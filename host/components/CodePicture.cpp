/*
 * Splits an edit mask at its ';' separators to judge whether it is well formed, and measures the
 * runs of input positions between literals to find the levels of a code. The two paths are
 * independent: maskError explains a bad mask without building a CodePicture, and the constructor
 * does not call maskError.
 */
#include "CodePicture.h"

#include <QStringList>

#include <vcl/EditMask.h>

using namespace Qt::StringLiterals;

namespace {

// The fields of a mask: split at each ';' that no '\' escapes.
QStringList maskFields(const QString &editMask, bool *danglingEscape)
{
    // The list starts with one empty field, so an empty mask still gives one field, and
    // "9.99.999;0;_" gives "9.99.999", "0" and "_".
    QStringList fields{QString()};
    *danglingEscape = false;
    for (qsizetype i = 0; i < editMask.size(); ++i) {
        const QChar c = editMask.at(i);
        if (c == u'\\') {
            if (i + 1 == editMask.size()) {
                *danglingEscape = true;
                break;
            }
            // The '\' stays in the field beside the character it protects: "a\;b;1" splits into
            // "a\;b" and "1".
            fields.last() += c;
            fields.last() += editMask.at(++i);
        } else if (c == u';') {
            fields.append(QString());
        } else {
            fields.last() += c;
        }
    }
    return fields;
}

} // namespace

QString CodePicture::maskError(const QString &editMask)
{
    bool danglingEscape = false;
    const QStringList fields = maskFields(editMask, &danglingEscape);
    if (danglingEscape)
        return u"a máscara termina com '\\' sem o caractere que ele protege."_s;
    if (fields.size() > 3)
        return u"a máscara tem mais de três campos separados por ';'."_s;
    if (fields.size() > 1 && fields.at(1) != u"0"_s && fields.at(1) != u"1"_s)
        return u"o segundo campo ('%1') deve ser 0 (sem literais) ou 1 (com literais)."_s.arg(
            fields.at(1));
    if (fields.size() > 2 && fields.at(2).size() != 1)
        return u"o terceiro campo ('%1') deve ser um só caractere."_s.arg(fields.at(2));
    const ::EditMask mask(editMask);
    if (mask.inputCount() == 0)
        return u"a máscara não tem nenhuma posição de entrada."_s;
    return {};
}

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
    // No literal follows the last group, so it is closed here: in "9.99.999" the dots close 1 and
    // 2, and this adds 3.
    if (run > 0)
        levelLengths_.append(run);
}
