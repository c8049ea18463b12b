/*
 * Turns the last match's 1-based position into a prefix length, which folderOf keeps and
 * relativePath drops; replaceChar works apart from them.
 */
#include "modstring.h"

namespace modString {

qsizetype lastPos(const QString &text, const QString &find)
{
    // An empty find would match at every index, even at the text's end.
    if (find.isEmpty())
        return 0;
    // Forward search from one character after each hit, so overlapping hits count.
    qsizetype last = 0;
    for (qsizetype hit = text.indexOf(find, 0, Qt::CaseInsensitive); hit >= 0;
         hit = text.indexOf(find, hit + 1, Qt::CaseInsensitive))
        last = hit + 1;
    return last;
}

QString folderOf(const QString &path)
{
    // For "a/b.htm" the position 2 is also the length of "a/".
    return path.left(lastPos(path, QStringLiteral("/")));
}

QString relativePath(const QString &fullPath, const QString &basePath)
{
    return fullPath.mid(folderOf(basePath).size());
}

QString replaceChar(const QString &text, const QString &find, const QString &replacement)
{
    if (find.size() != 1 || replacement.isEmpty())
        return text;
    QString result = text;
    result.replace(find.at(0), replacement.at(0), Qt::CaseSensitive);
    return result;
}

} // namespace modString
