#include "Dialogs.h"

#include "ListingWriter.h"
#include "ProgramLoader.h"

#include <QEventLoop>
#include <QFileDialog>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>

namespace {

// Qt's own dialog rather than the platform's, the same everywhere and open to the tests.
QString ChooseFile(QWidget *parent, const QString &title, const QString &directory, const QString &filter,
                   QFileDialog::AcceptMode mode)
{
    QFileDialog dialog(parent, title, directory, filter);
    dialog.setOptions(QFileDialog::DontUseNativeDialog | QFileDialog::DontConfirmOverwrite |
                      QFileDialog::HideNameFilterDetails);
    dialog.setAcceptMode(mode);
    dialog.setFileMode(QFileDialog::AnyFile);
    if (dialog.exec() != QDialog::Accepted)
        return {};
    return dialog.selectedFiles().value(0);
}

} // namespace

QString ChooseFileToLoad(QWidget *parent, const QString &directory)
{
    // The label shows "*.*", but the pattern that filters is "*": a "*.*" pattern would hide
    // names without a dot, such as a PRG file called "gameprg". The dialog shows the label only.
    const QString filter = QString::fromLatin1(OpenFilterLabel) + QStringLiteral(" (*)");
    return ChooseFile(parent, QString::fromLatin1(OpenDialogTitle), directory, filter, QFileDialog::AcceptOpen);
}

QString ChooseFileToSave(QWidget *parent, const QString &directory)
{
    return ChooseFile(parent, QString::fromLatin1(SaveDialogTitle), directory, QString::fromLatin1(SaveFilterLabel),
                      QFileDialog::AcceptSave);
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

void ShowMessage(QWidget *parent, const QString &text)
{
    QMessageBox box(QMessageBox::NoIcon, QString::fromLatin1(MessageCaption), text, QMessageBox::Ok, parent);
    box.exec();
}

IncludeBytesAnswer AskIncludeBytes(QWidget *parent)
{
    QMessageBox box(QMessageBox::NoIcon, QString::fromLatin1(SaveQuestionTitle), QString::fromLatin1(SaveQuestionText),
                    QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, parent);
    switch (box.exec()) {
    case QMessageBox::Yes:
        return IncludeBytesAnswer::Yes;
    case QMessageBox::No:
        return IncludeBytesAnswer::No;
    default:
        return IncludeBytesAnswer::Cancel;
    }
}
