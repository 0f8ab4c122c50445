// A new file that takes its name only once it is complete: it is written under a temporary
// name beside the final one (in the same directory, so that the rename is atomic) and renamed
// by Commit; otherwise the temporary file is removed, also when SIGINT or SIGTERM ends the
// process. Create it before the process starts other threads: it sets every later thread up
// to leave those signals to its own watcher. Main thread.
#pragma once

#include <memory>
#include <string>

class ReplacingFile {
public:
    // False with *reason when the file cannot be made: the final name exists and `overwrite`
    // is false, names a directory, or its directory cannot be written.
    static bool Create(const std::string& path, bool overwrite, std::unique_ptr<ReplacingFile>* file, std::string* reason);
    // Removes the temporary file unless it was committed.
    ~ReplacingFile();
    ReplacingFile(const ReplacingFile&) = delete;
    ReplacingFile& operator=(const ReplacingFile&) = delete;

    // Open for reading, writing and seeking until Commit.
    int Descriptor() const { return descriptor; }
    // Puts the data on the disk, closes the file and gives it its final name (without
    // `overwrite`, never over a file that appeared meanwhile). False with *reason.
    bool Commit(std::string* reason);

private:
    ReplacingFile(std::string path, std::string temporary, int descriptor, bool overwrite);

    std::string path;
    std::string temporary;
    int descriptor;
    bool overwrite;
    bool committed = false;
};
