// A new file that takes its name only once it is complete. It is made without a name in the
// final name's directory (O_TMPFILE), so that nothing is left behind whatever ends the
// process, and linked into place by Commit. Where the file system cannot make such a file it
// is written under a short temporary name beside the final one and renamed by Commit; that
// name is removed when the object goes, also when SIGINT or SIGTERM ends the process. Create
// it before the process starts other threads: it sets every later thread up to leave those
// signals to its own watcher. Main thread.
#pragma once

#include <memory>
#include <string>

class ReplacingFile {
public:
    // False with *reason when the file cannot be made: the final name names a directory, or
    // exists at all (a dangling symbolic link too) and `overwrite` is false, or its directory
    // cannot be written. A name that exists is replaced by the new file, never written
    // through.
    static bool Create(const std::string& path, bool overwrite, std::unique_ptr<ReplacingFile>* file, std::string* reason);
    // Drops the file unless it was committed.
    ~ReplacingFile();
    ReplacingFile(const ReplacingFile&) = delete;
    ReplacingFile& operator=(const ReplacingFile&) = delete;

    // Open for reading, writing and seeking until Commit.
    int Descriptor() const { return descriptor; }
    // Puts the data on the disk, gives the file its final name (without `overwrite`, never
    // over a file that appeared meanwhile) and closes it. False with *reason.
    bool Commit(std::string* reason);

private:
    // `temporary` is the file's name until Commit; empty for a file without one.
    ReplacingFile(std::string path, std::string temporary, int descriptor, bool overwrite);
    bool LinkIntoPlace(std::string* reason);
    bool RenameIntoPlace(std::string* reason);

    std::string path;
    std::string temporary;
    int descriptor;
    bool overwrite;
    bool committed = false;
};
