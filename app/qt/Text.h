#pragma once
// The engine speaks 8-bit text; Qt speaks QString. Texts cross as Latin-1 so that every byte
// 0 to 255 comes back unchanged, and paths cross in the file system's own encoding.

#include <QString>

#include <string>
#include <string_view>

QString FromEngineText(std::string_view text);
// A character with no Latin-1 byte becomes "?", one per character (not per UTF-16 unit).
std::string ToEngineText(QStringView text);

QString FromEnginePath(const std::string &path);
std::string ToEnginePath(const QString &path);
