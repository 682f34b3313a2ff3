#pragma once
// The toolkit's dialogs with this program's titles, texts and buttons. Every one is modal over
// `parent` and waits for its answer.

#include <QString>

class QWidget;

inline constexpr const char *OpenDialogTitle = "Please choose file to load";
inline constexpr const char *OpenFilterLabel = "All files (*.*)";

// The chosen full path, or empty when the user cancelled. The file need not exist.
QString ChooseFileToLoad(QWidget *parent, const QString &directory);
// The chosen name, or empty when the user cancelled; no overwrite question, no suffix added.
QString ChooseFileToSave(QWidget *parent, const QString &directory);

// The confirmed text, or empty when the user cancelled. The caret stands after the default.
QString AskText(QWidget *parent, const QString &title, const QString &prompt, const QString &defaultText);

// A message captioned with the program's name, one OK button, no icon.
void ShowMessage(QWidget *parent, const QString &text);

enum class IncludeBytesAnswer { Yes, No, Cancel };
IncludeBytesAnswer AskIncludeBytes(QWidget *parent);
