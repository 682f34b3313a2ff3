#pragma once
// Adding a folder to a PATH value and taking it out again, so that taking it out gives back the
// value as it was before, byte for byte, and never touches another entry. Plain text in, plain
// text out: the registry's side is PathEntryTool.cpp.

#include <string>

// True when one of the value's entries names `folder`. Entries are compared as Windows compares
// folder names: letters in either case, surrounding quotes and trailing backslashes ignored.
bool HasPathEntry(const std::wstring &path, const std::wstring &folder);

// Appends `folder` as the last entry, keeping a trailing ";" where the value had one. False,
// and the value unchanged, when it already names the folder.
bool AddPathEntry(std::wstring &path, const std::wstring &folder);

// Takes out the last entry naming `folder` with the one separator that AddPathEntry put beside
// it. False, and the value unchanged, when no entry names the folder.
bool RemovePathEntry(std::wstring &path, const std::wstring &folder);
