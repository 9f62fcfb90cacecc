// The one way every writer (document save, export, PDF print) puts a file in place: the new
// content goes to a temporary file in the target's folder and replaces the target only when it
// is complete and on disk, so a failure or a killed process leaves the old file as it was.
// File names are bytes, handed to the system unchanged.
#pragma once
#include "platform/Exception.h"
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

// A failed system call of TAtomicFile, with its errno for callers that word the reason themselves.
class EAtomicFileError : public EFileError {
public:
    EAtomicFileError(const std::string& message, int error) : EFileError(message), error_(error) {}
    int Error() const { return error_; }

private:
    int error_;
};

class TAtomicFile {
public:
    // Resolves symbolic links to the file they name (a dangling link to where it points, so the
    // link stays), refuses a target that exists and is no regular file, and opens the temporary
    // file: unnamed (O_TMPFILE) where the file system allows it, so a killed process leaves
    // nothing, else a hidden ".NAME.XXXXXX". Raises EFileError with a German message.
    explicit TAtomicFile(const std::string& fileName);
    // Discards the content unless Commit succeeded.
    ~TAtomicFile();
    TAtomicFile(const TAtomicFile&) = delete;
    TAtomicFile& operator=(const TAtomicFile&) = delete;

    // Unbuffered; raises EFileError on any failure (full disk, size limit, I/O error).
    void Write(const char* data, std::size_t size);
    void Write(std::string_view bytes) { Write(bytes.data(), bytes.size()); }
    // Syncs the content, gives it the old file's permission bits, extended attributes (and owner
    // where allowed) and renames it over the target. A target with further hard links is written
    // in place instead, so that every name keeps showing the same file: its old content is kept
    // in a hidden file beside it until the new one is on disk, and put back when the write
    // fails. Raises EFileError; the target then holds its old content.
    void Commit();
    // Throws the content away; the target stays as it was.
    void Discard();

    // The name as given (for messages) and the file really written (links resolved).
    const std::string& FileName() const { return fileName_; }
    const std::string& Target() const { return target_; }
    // Whether the temporary file has no name (a kill leaves nothing behind).
    bool Unnamed() const { return unnamed_; }

    // Called after the new content went into a file with hard links; an errno it answers
    // stands for a write that failed there.
    static void SetInPlaceHookForTest(std::function<int()> hook);

private:
    [[noreturn]] void Fail(const char* pattern, int error) const;
    void CommitInPlace();

    std::string fileName_;
    std::string target_;
    std::string folder_;
    // The hidden name of a named temporary file; empty for an unnamed one.
    std::string tempName_;
    int fd_ = -1;
    bool unnamed_ = false;
    bool committed_ = false;
};

// A write past the file-size limit or into a closed pipe must fail with an error the writer
// reports, not end the process with its unsaved work: SIGXFSZ and SIGPIPE are ignored.
void IgnoreWriteSignals();
