#pragma once

#include <QByteArray>
#include <functional>
#include <memory>

struct stat;
struct statvfs;

// The system calls by which a file the user keeps is locked while written, brought to the disk
// and moved into place. Tests put their own in to play a file system without locks or to see the
// order of the steps; everything else uses the system's. Each answers 0 or the error number.
struct WriteCalls {
    // An exclusive lock that does not wait (flock).
    std::function<int(int handle)> lock;
    // The file's bytes and its inode on the disk (fsync).
    std::function<int(int handle)> syncFile;
    // Everything written to the file system the handle is on (syncfs): many small files at the
    // cost of one sync.
    std::function<int(int handle)> syncFileSystem;
    // The folder's entries on the disk (fsync of the folder).
    std::function<int(int folderHandle)> syncFolder;
    // from takes the name to, replacing what is there in one step (rename).
    std::function<int(const QByteArray& from, const QByteArray& to)> replace;
    // from takes the name to only while it is free: EEXIST otherwise.
    std::function<int(const QByteArray& from, const QByteArray& to)> moveToFree;
    // An empty file made under path only where nothing has that name (open with O_CREAT and
    // O_EXCL, which also FAT's case-blind names obey): its open handle, or minus the error
    // number (-EEXIST when the name is taken).
    std::function<int(const QByteArray& path)> claimName;
    // What the file at path is (stat), or the file open as handle where path is empty (fstat):
    // its size, times and identity.
    std::function<int(const QByteArray& path, int handle, struct stat& info)> lookAt;
    // The counts and flags of the file system the path is on (statvfs).
    std::function<int(const QByteArray& path, struct statvfs& info)> fileSystemOf;

    static WriteCalls system();
    // moveToFree where the file system has neither a move that never replaces nor links
    // (FAT, some network and FUSE file systems): the name is claimed first (claimName), then
    // from is moved over that placeholder of ours, so a name given meanwhile to another
    // program's file is never taken from it. Through the calls in use.
    static int moveByClaim(const QByteArray& from, const QByteArray& to);
    // The calls in use.
    static const WriteCalls& current();

    // Puts calls in place for the scope, on every thread: set up before the writes under test.
    class Override
    {
    public:
        explicit Override(WriteCalls calls);
        ~Override();
        Override(const Override&) = delete;
        Override& operator=(const Override&) = delete;

    private:
        std::unique_ptr<WriteCalls> mPrevious;
    };
};
