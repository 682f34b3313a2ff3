#pragma once
// The toolkit's dialogs, given the titles, texts and buttons the shell asks for. Every one is
// modal over `parent` and waits for its answer.

#include "FrontEnd.h"

#include <QString>

class QWidget;

// The chosen full path, or empty when the user cancelled. The file need not exist; no
// overwrite question is asked and no suffix added.
QString ChooseFile(QWidget *parent, const FileDialogRequest &request, bool forSaving);

// The confirmed text, or empty when the user cancelled. The caret stands after the default.
QString AskText(QWidget *parent, const QString &title, const QString &prompt, const QString &defaultText);

// A message with one OK button and no icon.
void ShowMessage(QWidget *parent, const QString &caption, const QString &text);

// Yes, No and Cancel, no icon; Escape and closing the box are Cancel.
BoxAnswer AskYesNoCancel(QWidget *parent, const QString &caption, const QString &text);
