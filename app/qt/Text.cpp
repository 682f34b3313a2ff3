/*
 * Converts engine bytes to Qt strings and back, texts through Latin-1 and paths through QFile.
 */
#include "Text.h"

#include <QFile>

QString FromEngineText(std::string_view text)
{
    return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

std::string ToEngineText(QStringView text)
{
    std::string out;
    out.reserve(static_cast<std::size_t>(text.size()));
    // Goes by code points: U+1F600, two UTF-16 units, gives one "?", while U+00E9 gives byte 0xE9.
    for (const char32_t character : text.toUcs4())
        out.push_back(character <= 0xFF ? static_cast<char>(character) : '?');
    return out;
}

QString FromEnginePath(const std::string &path)
{
    return QFile::decodeName(QByteArray(path.data(), static_cast<qsizetype>(path.size())));
}

std::string ToEnginePath(const QString &path)
{
    return QFile::encodeName(path).toStdString();
}
