#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <memory>

// Writing a user's file whole or not at all. The new bytes go into a copy that has no name
// until it is complete (a file of the folder's file system that the system removes by itself
// should the program die), and the copy then takes the file's place in one step. A file the
// copy cannot stand for without losing something (further names, extended attributes, an
// owner the copy cannot be given, a folder where nothing new may be made) is rewritten in
// place instead, after the room it needs has been reserved. Mode, owner, group, every name and
// extended attribute stay as they were; symbolic links are followed to the file they name.
namespace toolkit {

enum class Durability {
    Flushed,   // on the disk and read back before it takes the file's place: survives a power loss
    Written,   // handed to the system: survives the program being killed, not a power loss
};

// What a write in one call did.
enum class WriteOutcome { Written, Unchanged, Failed };

class WriteFolder;

class FileWriter
{
public:
    explicit FileWriter(Durability durability = Durability::Flushed);
    ~FileWriter();
    FileWriter(const FileWriter &) = delete;
    FileWriter &operator=(const FileWriter &) = delete;

    // Whether the file may be written: it is opened (or found missing, to be made) and the copy
    // is made; a copy an earlier run left for this file goes. Nothing else changes yet, so a
    // caller may still ask before it writes. A file without any write bit is refused, also for
    // root. The path is in the file system's encoding.
    bool open(const QByteArray &path);
    bool open(const QString &path);
    // Writes first then second in place of the file opened. A pipe or a device in the file's
    // place takes them as they come.
    bool write(QByteArrayView first, QByteArrayView second = {});
    // Why open or write failed, in the system's words ("No space left on device"); when a
    // rewrite in place broke off, also where the whole new page is kept.
    QString reason() const;

private:
    class Files;
    friend WriteOutcome writeFile(const QByteArray &, QByteArrayView, QByteArrayView, Durability, bool, bool *);
    friend WriteOutcome writeFile(const WriteFolder &, const QByteArray &, QByteArrayView, QByteArrayView, Durability,
                                  bool, bool *);
    // writeFile, the file looked up by its name in the folder folderFd where that is not -1.
    static WriteOutcome writeIn(int folderFd, const QByteArray &name, const QByteArray &path, QByteArrayView first,
                                QByteArrayView second, Durability durability, bool skipUnchanged, bool *expectNew);
    Durability durability;
    std::unique_ptr<Files> files;
};

// open and write in one call; with skipUnchanged, a file that already holds the bytes is left
// as it is (its time and inode stay).
// expectNew, when given and true, tries the file as a new one first, which spares a look for
// it: where many files are made side by side that look waits on the others. It receives
// whether the file was new, as a guess for the next file.
WriteOutcome writeFile(const QByteArray &path, QByteArrayView first, QByteArrayView second, Durability durability,
                       bool skipUnchanged, bool *expectNew = nullptr);

// A folder that many files are written into, open while it lives: each file is then looked up
// by its name from the folder instead of by its path from the root. Where the folder cannot
// be opened, files go by their paths. The path is in the file system's encoding.
class WriteFolder
{
public:
    explicit WriteFolder(const QByteArray &path);
    ~WriteFolder();
    WriteFolder(const WriteFolder &) = delete;
    WriteFolder &operator=(const WriteFolder &) = delete;

private:
    friend WriteOutcome writeFile(const WriteFolder &, const QByteArray &, QByteArrayView, QByteArrayView, Durability,
                                  bool, bool *);
    const QByteArray folderPath;
    const int fd;
};

// writeFile for the file named name (no "/") in the folder.
WriteOutcome writeFile(const WriteFolder &folder, const QByteArray &name, QByteArrayView first, QByteArrayView second,
                       Durability durability, bool skipUnchanged, bool *expectNew = nullptr);

// The name of the copy of a file named fileName while it gets its name, in the same folder:
// "." + fileName + ".part", shortened with a hash of the name where that would be too long,
// so that it is never what the file system refuses.
QByteArray hiddenCopyName(QByteArrayView fileName);
// Whether a name is one that hiddenCopyName gives, for removing what a killed run left.
bool isHiddenCopyName(QByteArrayView fileName);
// Removes from the folder every copy that runs killed while writing left; returns how many.
int removeHiddenCopies(const QString &folder);

} // namespace toolkit
