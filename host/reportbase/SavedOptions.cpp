/*
 * Converts saved options between memory and their text file. read() decodes the whole file, checks
 * the first line, then walks the lines while remembering which set is being filled; the ending and
 * the default set are checked after the walk. A damaged file yields a fresh content holding just
 * the error, so half-read sets never reach the caller. write() builds the whole text first and
 * hands it to a QSaveFile, using escaped(), which unescaped() reverses for values.
 */
#include "SavedOptions.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>
#include <QStringDecoder>

using namespace Qt::StringLiterals;

namespace {

// The first line names the form; a file of this form ends with the end line, written last, so a
// file cut anywhere (a full disk, a copy that stopped) is told from a whole one. Files written
// before the end line existed start with the old first line and are read as they were.
constexpr QStringView header = u"# Opções salvas (formato 2)";
// This is a prefix of the newer header, so the first line must be compared whole, not by how it
// starts.
constexpr QStringView olderHeader = u"# Opções salvas";
constexpr QStringView endLine = u"# fim";

QString escaped(const QString &line)
{
    QString out = line;
    // Backslashes go first. Done last, this would double the one just added for a line break, and
    // \n would read back as a backslash and an n.
    out.replace(u"\\"_s, u"\\\\"_s);
    out.replace(u"\n"_s, u"\\n"_s);
    out.replace(u"\r"_s, u"\\r"_s);
    return out;
}

// false for an escape that is not one of ours.
bool unescaped(const QString &text, QString &out)
{
    out.clear();
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text.at(i) != u'\\') {
            out.append(text.at(i));
            continue;
        }
        // Steps onto the character after the backslash, so pairs are consumed left to right: \\n
        // gives a backslash and an n, not a line break. A backslash that ends the text has no pair
        // and is refused.
        if (++i >= text.size())
            return false;
        const QChar c = text.at(i);
        if (c == u'\\')
            out.append(u'\\');
        else if (c == u'n')
            out.append(u'\n');
        else if (c == u'r')
            out.append(u'\r');
        else
            return false;
    }
    return true;
}

} // namespace

// The result points into sets, so it holds only until that list changes.
const OptionSet *SavedOptionsContent::find(const QString &name) const
{
    for (const OptionSet &set : sets) {
        if (set.name.compare(name, Qt::CaseInsensitive) == 0)
            return &set;
    }
    return nullptr;
}

void SavedOptionsContent::put(const OptionSet &set)
{
    for (OptionSet &existing : sets) {
        if (existing.name.compare(set.name, Qt::CaseInsensitive) == 0) {
            // The set keeps its place but takes the new spelling: putting "mensal" over "Mensal"
            // renames it. A defaultSet of "Mensal" still finds it, as find() ignores case.
            existing = set;
            return;
        }
    }
    sets.append(set);
}

QString SavedOptionsFile::folder()
{
    QString base = qEnvironmentVariable("OMV_DATA_DIR");
    // A variable set to nothing counts as unset.
    if (base.isEmpty())
        base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + u"/omv"_s;
    return base + u"/opcoes"_s;
}

QString SavedOptionsFile::defaultPath(const QString &screenCode)
{
    return folder() + u'/' + screenCode + u".opc"_s;
}

bool SavedOptionsFile::isValidSetName(const QString &name)
{
    // write() puts names between brackets unescaped and does not check them, so a name has to pass
    // here beforehand.
    return !name.trimmed().isEmpty() && !name.contains(u']') && !name.contains(u'\n') &&
           !name.contains(u'\r');
}

SavedOptionsContent SavedOptionsFile::read() const
{
    SavedOptionsContent content;
    QFile file(path_);
    if (!file.exists())
        return content;
    const auto damaged = [&](int line, const QString &what) {
        SavedOptionsContent bad;
        bad.error = u"O arquivo de opções salvas %1 está danificado (linha %2: %3). As opções "
                    u"da tela não foram alteradas."_s.arg(QDir::toNativeSeparators(path_))
                        .arg(line)
                        .arg(what);
        return bad;
    };
    if (!file.open(QIODevice::ReadOnly)) {
        content.error = u"Não foi possível ler o arquivo de opções salvas %1: %2"_s.arg(
            QDir::toNativeSeparators(path_), file.errorString());
        return content;
    }
    QStringDecoder utf8(QStringDecoder::Utf8);
    // The decoding happens as the result becomes a QString, so hasError() tells something only
    // after this line.
    const QString text = utf8(file.readAll());
    if (utf8.hasError())
        return damaged(1, u"o texto não está em UTF-8"_s);
    // Splitting yields at least one element even for an empty file, so first() is valid. The line
    // break after the end line yields an empty last element: the smallest whole file of the newer
    // form gives three, the header, the end line and "".
    const QStringList lines = text.split(u'\n');
    const QString first = lines.first().endsWith(u'\r') ? lines.first().chopped(1) : lines.first();
    // The old header with no line break after it may be a newer header cut short, so it is not
    // accepted as the older form.
    const bool olderForm = first == olderHeader && lines.size() > 1;
    if (!olderForm && first != header)
        return damaged(1, u"o início do arquivo não é o de um arquivo de opções"_s);
    OptionSet *current = nullptr;
    bool sawDefault = false;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        QString line = lines.at(i);
        if (line.endsWith(u'\r'))
            line.chop(1);
        const int number = int(i) + 1;
        // The header and the end line start with # as well and pass here as comments.
        if (line.trimmed().isEmpty() || line.startsWith(u'#'))
            continue;
        if (line.startsWith(u'[')) {
            if (!line.endsWith(u']'))
                return damaged(number, u"um nome de conjunto sem o ']' final"_s);
            const QString name = line.mid(1, line.size() - 2);
            if (!isValidSetName(name))
                return damaged(number, u"um nome de conjunto vazio"_s);
            // Names differing just in case are duplicates too, since find() could reach no more
            // than the first.
            if (content.find(name))
                return damaged(number, u"o conjunto '%1' aparece duas vezes"_s.arg(name));
            content.sets.append({name, {}});
            // Appending may move the list's elements, so the pointer is taken again after each
            // append.
            current = &content.sets.last();
            continue;
        }
        // The first = splits the line, so a value may hold more of them: a=b=c is name a, value
        // b=c. An = at the start means an empty name and is refused.
        const qsizetype eq = line.indexOf(u'=');
        if (eq <= 0)
            return damaged(number, u"uma linha sem nome=valor"_s);
        QString value;
        if (!unescaped(line.mid(eq + 1), value))
            return damaged(number, u"uma barra invertida sem sentido"_s);
        // Before the first set, a single padrao line is accepted and nothing else. Inside a set,
        // padrao is an option like the others.
        if (!current) {
            if (line.left(eq) != u"padrao"_s || sawDefault)
                return damaged(number, u"uma linha fora de um conjunto"_s);
            content.defaultSet = value;
            sawDefault = true;
            continue;
        }
        current->lines.append(line.left(eq) + u'=' + value);
    }
    // The text ends with a line break after the end line.
    if (!olderForm && (lines.size() < 3 || !lines.last().isEmpty() ||
                       QStringView(lines.at(lines.size() - 2)).trimmed() != endLine))
        return damaged(int(lines.size()), u"o arquivo termina antes do fim (foi cortado)"_s);
    // Checked after the walk because the padrao line comes before the sets it may name.
    if (!content.defaultSet.isEmpty() && !content.find(content.defaultSet))
        return damaged(1, u"o conjunto padrão '%1' não existe"_s.arg(content.defaultSet));
    return content;
}

QString SavedOptionsFile::write(const SavedOptionsContent &content,
                                const std::function<void()> &beforeCommit) const
{
    const QString shown = QDir::toNativeSeparators(path_);
    if (!QDir().mkpath(QFileInfo(path_).absolutePath()))
        return u"Não foi possível criar a pasta do arquivo de opções salvas %1."_s.arg(shown);
    QString text = header.toString() + u'\n';
    // Must precede the sets: after a [name] line, read() would take it as an option of that set.
    if (!content.defaultSet.isEmpty())
        text += u"padrao="_s + escaped(content.defaultSet) + u'\n';
    for (const OptionSet &set : content.sets) {
        text += u'[' + set.name + u"]\n"_s;
        for (const QString &line : set.lines)
            text += escaped(line) + u'\n';
    }
    text += endLine + u'\n';
    QSaveFile file(path_);
    if (!file.open(QIODevice::WriteOnly))
        return u"Não foi possível gravar o arquivo de opções salvas %1: %2"_s.arg(
            shown, file.errorString());
    // The result needs no check here: QSaveFile remembers a failed write and commit() then returns
    // false.
    file.write(text.toUtf8());
    if (beforeCommit)
        beforeCommit(); // an exception here drops the new content; the old file stays
    if (!file.commit())
        return u"Não foi possível gravar o arquivo de opções salvas %1: %2"_s.arg(
            shown, file.errorString());
    return {};
}
