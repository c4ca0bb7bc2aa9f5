/*
 * Finds a remote method by name and checks a call's arguments against its declaration. The check
 * looks at the count first, then at each argument in order, and returns the first problem as a 400
 * error with a Portuguese message. The module's run functions depend on it, since they read their
 * arguments by position without testing them.
 */
#include "RemoteDataModule.h"

#include <QJsonValue>

#include <algorithm>

using namespace Qt::StringLiterals;

// The pointer refers into the module's own list, so it is valid only while that list lives
// unchanged; null means no such method.
const RemoteMethod *RemoteDataModule::method(const QString &methodName) const
{
    for (const RemoteMethod &candidate : methods) {
        if (candidate.name == methodName)
            return &candidate;
    }
    return nullptr;
}

namespace {
QString jsonTypeName(const QJsonValue &value)
{
    switch (value.type()) {
    case QJsonValue::Null: return u"nulo"_s;
    case QJsonValue::Bool: return u"lógico"_s;
    case QJsonValue::Double: return u"número"_s;
    case QJsonValue::String: return u"texto"_s;
    case QJsonValue::Array: return u"lista"_s;
    case QJsonValue::Object: return u"objeto"_s;
    case QJsonValue::Undefined: break;
    }
    return u"indefinido"_s;
}
} // namespace

std::optional<ServiceError> checkArguments(const RemoteMethod &method, const QJsonArray &args)
{
    const qsizetype expected = method.arguments.size();
    // This must come first: the loop below indexes args by the declared count.
    if (args.size() != expected)
        return ServiceError{ErrorCode::Arguments,
                            u"O método %1 recebe %2 argumento(s), mas a chamada trouxe %3."_s.arg(
                                method.name, QString::number(expected), QString::number(args.size())),
                            400};
    for (qsizetype i = 0; i < expected; ++i) {
        // There is no conversion: a JSON number 12 is refused where the text "12" passes.
        if (!args.at(i).isString())
            return ServiceError{
                ErrorCode::Arguments,
                u"O argumento %1 do método %2 (%3) deve ser texto, mas veio %4."_s.arg(
                    QString::number(i + 1), method.name, method.arguments.at(i).name,
                    jsonTypeName(args.at(i))),
                400};
        // A control character (a NUL above all) could end a key early in one layer and not in
        // another; no code or list the screen sends holds one.
        const QString text = args.at(i).toString();
        // The Unicode category also covers the range 0x80 to 0x9f. A tab is refused as well and
        // reported as code 9.
        const auto control = std::find_if(text.cbegin(), text.cend(), [](QChar c) {
            return c.unicode() < 0x20 || c.unicode() == 0x7f || c.category() == QChar::Other_Control;
        });
        if (control != text.cend())
            return ServiceError{
                ErrorCode::Arguments,
                u"O argumento %1 do método %2 (%3) contém um caractere de controle (código %4)."_s.arg(
                    QString::number(i + 1), method.name, method.arguments.at(i).name,
                    QString::number(control->unicode())),
                400};
    }
    return std::nullopt;
}
