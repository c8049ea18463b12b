#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <atomic>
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

// What a write of a file in a folder did.
enum class WriteOutcome { Written, Unchanged, Failed };

namespace detail {

class WriteJob;

// What a writer learnt from its writes before, to spare system calls on the next ones. Only
// guesses: a wrong one costs a call, never a file.
struct Guesses
{
    std::atomic<bool> filesNew{false};       // the last file was new, so the next is tried as new first
    std::atomic<bool> nameDirectly{true};    // the process may name a file that has none (root)
};

} // namespace detail

// One file, opened first and written once the caller knows it wants to.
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
    const Durability durability;
    detail::Guesses guesses;
    std::unique_ptr<detail::WriteJob> job;
};

// A folder that files are written into, each in one call, open while it lives: a file is
// looked up by its name from the folder instead of by its path from the root. Where the folder
// cannot be opened, files go by their paths. Several threads may write through one at once.
class WriteFolder
{
public:
    // The path is in the file system's encoding.
    explicit WriteFolder(const QByteArray &path, Durability durability = Durability::Flushed);
    explicit WriteFolder(const QString &path, Durability durability = Durability::Flushed);
    ~WriteFolder();
    WriteFolder(const WriteFolder &) = delete;
    WriteFolder &operator=(const WriteFolder &) = delete;

    // Writes first then second as the file named name (no "/"); a file that holds those bytes
    // already is left as it is, its time and inode too. Failed leaves the file as it was.
    WriteOutcome write(const QByteArray &name, QByteArrayView first, QByteArrayView second = {});

private:
    const QByteArray folderPath;
    const int fd;
    const Durability durability;
    detail::Guesses guesses;
};

// The name of the copy of a file named fileName while it gets its name, in the same folder:
// ".kit~" + fileName + "~" + a mark made from the name + ".part", shortened with a hash of the
// name where that would be too long, so that it is never what the file system refuses.
QByteArray hiddenCopyName(QByteArrayView fileName);
// Whether a name is one that hiddenCopyName gives, for removing what a killed run left. A
// user's own ".notes.part" is not: the mark must match the name.
bool isHiddenCopyName(QByteArrayView fileName);
// Removes from the folder every copy that runs killed while writing left; returns how many.
int removeHiddenCopies(const QString &folder);

} // namespace toolkit
