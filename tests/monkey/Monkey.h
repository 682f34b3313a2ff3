#pragma once
// The monkey of the real window: its pool of files, its shadow of what the program must hold,
// and the gestures it makes (MonkeyGestures.cpp), each predicted on the shadow and checked after
// it (monkey_tests.cpp).

#include "ShellTesting.h"
#include "AddressSpace.h"
#include "Listing.h"

#include <QByteArray>
#include <QPoint>
#include <QString>
#include <QStringList>

#include <map>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

// One file the monkey may open or drop, with what loading it must do.
struct PoolFile {
    QString path;
    bool choosable = true;     // a folder is entered by the open dialog, never returned by it
    QString refusal;           // the message that refuses it; empty when it loads or asks
    bool exactWording = true;  // false: the wording is the program's own, but it names the path
    bool raw = false;          // asks for its starting address, then loads all of `bytes` there
    int start = 0;
    int end = 0;
    QByteArray bytes;          // what reaches the image from `start`
};

// Files, folders and links by relative path: contents, "<folder>" or "<link>" and the target.
using DiskImage = std::map<QString, QByteArray>;

inline QString Latin1(const std::string &text)
{
    return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

class Monkey {
public:
    Monkey(ShellCase &shell, quint32 seed) : shell(shell), random(seed) {}

    void MakePool();
    // Takes the shadow from the freshly started shell.
    void Begin();
    // One random gesture and every check after it; empty when all held.
    QString Step();
    QString History() const { return history.join(QLatin1Char('\n')); }

private:
    int Pick(int count) { return std::uniform_int_distribution<int>(0, count - 1)(random); }
    bool Chance(int percent) { return Pick(100) < percent; }
    template <typename T, std::size_t N> const T &PickOf(const T (&items)[N]) { return items[Pick(int(N))]; }
    void Note(const QString &what);

    QString Click();
    QString KeyStroke();
    QString RightClick();
    QString DoubleClick();
    QString OpenFile();
    QString SaveFile();
    QString DropFiles();

    QPoint RandomPoint(int *row);
    void Activate();
    int FirstSelectedRow() const;
    // The steps of loading `file` (or a path no file has), with the shadow moved to the result.
    std::vector<DialogStep> ExpectLoad(const QString &path, const PoolFile *file);
    void ExpectRebuild(int firstSelectedBefore);
    Listing ExpectedRows() const;
    QString Finish(const DialogScript &script);
    // Ctrl and the letter in the active window, with these answers ready.
    QString Shortcut(Qt::Key letter, const std::vector<DialogStep> &steps, const QString &what);
    const PoolFile &AnyPoolFile() { return pool[static_cast<std::size_t>(Pick(int(pool.size())))]; }
    QString Check();

    ShellCase &shell;
    std::mt19937 random;
    std::vector<PoolFile> pool;
    QString poolFolder;
    std::unique_ptr<ProgramState> expected = std::make_unique<ProgramState>();
    std::vector<std::string> remarks;
    QString lastDirectory;
    DiskImage disk;
    std::optional<int> selectionAfterRebuild;
    QStringList history;
};
