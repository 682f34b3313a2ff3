#include "Dialogs.h"

#include "Text.h"

#include <QEventLoop>
#include <QFileDialog>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>

QString ChooseFile(QWidget *parent, const FileDialogRequest &request, bool forSaving)
{
    // The dialog shows the label only. Its pattern is what Windows means by it: there "*.*" is
    // every name, while Qt's "*.*" would hide names without a dot, such as a PRG file called
    // "gameprg".
    const QString pattern = request.filterPattern == "*.*" ? QStringLiteral("*") : FromEngineText(request.filterPattern);
    const QString filter = FromEngineText(request.filterLabel) + QStringLiteral(" (") + pattern + QLatin1Char(')');
    // Qt's own dialog rather than the platform's, the same everywhere and open to the tests.
    QFileDialog dialog(parent, FromEngineText(request.title), FromEnginePath(request.directory), filter);
    dialog.setOptions(QFileDialog::DontUseNativeDialog | QFileDialog::DontConfirmOverwrite |
                      QFileDialog::HideNameFilterDetails);
    dialog.setAcceptMode(forSaving ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::AnyFile);
    if (dialog.exec() != QDialog::Accepted)
        return {};
    return dialog.selectedFiles().value(0);
}

QString AskText(QWidget *parent, const QString &title, const QString &prompt, const QString &defaultText)
{
    QInputDialog dialog(parent);
    dialog.setWindowTitle(title);
    dialog.setLabelText(prompt);
    dialog.setTextValue(defaultText);
    // QInputDialog selects the whole field each time it is shown, and exec() shows it again;
    // the caret belongs after the text, so the dialog is shown once and waited for here.
    dialog.setWindowModality(Qt::ApplicationModal);
    QEventLoop answered;
    QObject::connect(&dialog, &QDialog::finished, &answered, &QEventLoop::quit);
    dialog.show();
    if (auto *edit = dialog.findChild<QLineEdit *>()) {
        edit->deselect();
        edit->end(false);
    }
    answered.exec(QEventLoop::DialogExec);
    if (dialog.result() != QDialog::Accepted)
        return {};
    return dialog.textValue();
}

void ShowMessage(QWidget *parent, const QString &caption, const QString &text)
{
    QMessageBox box(QMessageBox::NoIcon, caption, text, QMessageBox::Ok, parent);
    box.exec();
}

BoxAnswer AskYesNoCancel(QWidget *parent, const QString &caption, const QString &text)
{
    QMessageBox box(QMessageBox::NoIcon, caption, text, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel,
                    parent);
    switch (box.exec()) {
    case QMessageBox::Yes:
        return BoxAnswer::Yes;
    case QMessageBox::No:
        return BoxAnswer::No;
    default:
        return BoxAnswer::Cancel;
    }
}
