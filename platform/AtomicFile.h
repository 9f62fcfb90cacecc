// The one way every writer puts a file in place: document saves (the line list, the hex view, a
// plug-in's output), backups, exports (HTML, RTF), PDF prints, settings, sessions, projects,
// favourites, tools, colour files, string lists, the file panel's list export, the file
// manager's copies and the script driver's output.
// The new content goes to a temporary file in the target's folder and takes the target's name
// only when it is complete and on disk, so a failure or a killed process leaves the old file (or
// none) as it was. A target with further hard links is the exception: it is written in place,
// its old content safe meanwhile in a visible copy beside it. File names are bytes, handed to the
// system unchanged. The writer is AtomicFile.cpp, the kept copies AtomicFileKept.cpp, the
// scratch folders and the cleanup of what a kill left AtomicFileScratch.cpp.
#pragma once
#include "platform/Exception.h"
#include "platform/FdCloser.h"
#include <cstddef>
#include <cstdint>
#include <ctime>
#include <functional>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <vector>

struct stat;

// A failed system call of TAtomicFile, with its errno for callers that word the reason themselves.
class EAtomicFileError : public EFileError {
public:
    EAtomicFileError(const std::string& message, int error) : EFileError(message), error_(error) {}
    int Error() const { return error_; }

private:
    int error_;
};

// How the name given is taken: its links followed to the file they name; the name itself
// replaced, a link or a further hard link there included, never written through (for names the
// program makes up itself, such as a backup's, and for a copy put over a name); or a name that
// must be free (a copy to a new name): taken by the whole file at once, never from anything that
// appeared there meanwhile, which fails the write with EEXIST.
enum class TAtomicName { FollowLinks, ReplaceName, NewName };

// What the file shows of the save in place that left a kept copy behind.
enum class TKeptCopySave {
    Interrupted,  // cut short: the file may be torn, the copy holds its old content whole
    Finished,     // the file holds the save's new content whole: the copy only stayed behind
    SavedSince,   // the file was replaced or written whole since: its content may be the newest
    ChangedSince, // cut short, and the file since written in place by something else
    Unverified,   // cut short, and the note cannot tell whether something else wrote the file since
};

// What a name stands for as the writer follows it: whether a file is there and which (device and
// inode), whether the name itself is a symbolic link, and the file's owner and number of names.
// Taken when a file is read, compared before it is written, so that a name swapped meanwhile is
// not written through.
struct TFileIdentity {
    bool reached = false; // the name's last entry was reached (a link not followed stops short)
    bool exists = false;
    bool link = false;
    uint64_t device = 0;
    uint64_t inode = 0;
    uint32_t owner = 0;
    uint64_t names = 0;
    // The same file at the name, reached the same way (or no file at it either time).
    bool SameAs(const TFileIdentity& other) const
    {
        return reached == other.reached && exists == other.exists && link == other.link &&
               (!exists || (device == other.device && inode == other.inode));
    }
};

// A write that found another file at the name than the one it was to write into; nothing was
// written or replaced.
class EFileReplaced : public EAtomicFileError {
public:
    using EAtomicFileError::EAtomicFileError;
};

// While it lives, every write of fileName on the calling thread, by whichever writer, takes the
// name as how instead of following its links; and where it follows them, writes only into the
// file identity names: a name that stands for anything else by then (another file, a link that
// was not there) fails the write with EFileReplaced before a byte of the file changes. For a save
// into the file that was read, whose writers are reached only by the name. Written() is what the
// last such write left at the name.
class TExpectedFile {
public:
    TExpectedFile(std::string fileName, const TFileIdentity& identity, TAtomicName how = TAtomicName::FollowLinks);
    ~TExpectedFile();
    TExpectedFile(const TExpectedFile&) = delete;
    TExpectedFile& operator=(const TExpectedFile&) = delete;

    const std::string& FileName() const { return fileName_; }
    const TFileIdentity& Identity() const { return identity_; }
    TAtomicName How() const { return how_; }
    const TFileIdentity& Written() const { return written_; }
    void SetWritten(const TFileIdentity& written) { written_ = written; }
    // The one in force on this thread for fileName; null for none.
    static TExpectedFile* For(const std::string& fileName);

private:
    std::string fileName_;
    TFileIdentity identity_;
    TAtomicName how_;
    TFileIdentity written_;
    TExpectedFile* outer_;
};

// A copy of a file's old content that an in-place write left beside it, open for reading: it was
// opened without following links and checked on that very descriptor, so what is read back is
// what was checked, whatever is put at its name meanwhile.
class TKeptCopy {
public:
    // Takes fd over.
    TKeptCopy(std::string name, int fd, int64_t made, std::string identity,
              TKeptCopySave save = TKeptCopySave::Interrupted, bool declined = false);

    const std::string& Name() const { return name_; }
    int Fd() const { return fd_.Get(); }
    // When its content was written, in nanoseconds since 1970: never later than its last change
    // of status, which no user can set, so that a copy dated ahead does not pass for the newest.
    int64_t Made() const { return made_; }
    // Device, inode, time and size: the same copy reads the same in every run, a new one differs.
    const std::string& Identity() const { return identity_; }
    TKeptCopySave Save() const { return save_; }
    // The user chose not to put it back (TAtomicFile::DeclineKeptCopies).
    bool Declined() const { return declined_; }

private:
    std::string name_;
    TFdCloser fd_;
    int64_t made_ = 0;
    std::string identity_;
    TKeptCopySave save_ = TKeptCopySave::Interrupted;
    bool declined_ = false;
};

// A name of a kept copy that is not offered, with the reason in German for the message list.
struct TPassedOverCopy {
    std::string name;
    std::string reason;
    std::string identity;
};

struct TKeptCopies {
    std::vector<TKeptCopy> offered; // the newest last
    std::vector<TPassedOverCopy> passedOver;
};

class TAtomicFile {
public:
    // Resolves symbolic links to the file they name (a dangling link to where it points, so the
    // link stays), refuses a target that exists and is no regular file, and opens the temporary
    // file: unnamed (O_TMPFILE) where the file system allows it, so a killed process leaves
    // nothing, else a hidden ".NAME.tessivo-XXXXXX". The name is walked one folder at a time by
    // descriptor, and the file is made and renamed in the folder so reached, whatever is put at
    // the folders' names meanwhile. A link that another user (not root) owns, in a folder that
    // anyone but the user may write, is not followed, neither as the last name nor as a folder on
    // the way (the kernel's protected_symlinks only looks at the last name, and only in sticky
    // folders). Raises EFileError with a German message; one that names the folder when no file
    // can be made there, one that names a refused link and where it points.
    explicit TAtomicFile(const std::string& fileName, TAtomicName how = TAtomicName::FollowLinks);
    // Discards the content unless Commit succeeded.
    ~TAtomicFile();
    TAtomicFile(const TAtomicFile&) = delete;
    TAtomicFile& operator=(const TAtomicFile&) = delete;

    // Unbuffered; raises EFileError on any failure (full disk, size limit, I/O error).
    void Write(const char* data, std::size_t size);
    void Write(std::string_view bytes) { Write(bytes.data(), bytes.size()); }
    // Everything readable from fd, from where it stands; raises EFileError naming source when
    // reading fails.
    void WriteFrom(int fd, const std::string& source);
    // Syncs the content, gives it the old file's permission bits, extended attributes and owner
    // (where the owner cannot be kept, the file becomes the user's without set-id bits, and the
    // notice listener is told) and renames it over the target. A target with further hard links
    // is written in place instead, so that every name keeps showing the same file: before its
    // first byte changes, its old content lies whole and on disk in the visible copy KeptCopyName
    // names, which goes once the new content is on disk, and is put back when the write fails.
    // Hidden temporaries that a killed save of the same file left go too. Raises EFileError; the
    // target then holds its old content (or, written in place, the copy does), or the new one
    // when only its folder could not be synced after the rename.
    void Commit();
    // Throws the content away; the target stays as it was.
    void Discard();
    // The permission bits and the times the new file gets instead of the old file's (a copy
    // takes its source's); set before Commit. A file written in place keeps its own.
    void SetMode(unsigned mode);
    void SetTimes(const timespec& accessed, const timespec& modified);

    // The name as given (for messages) and the file really written (links resolved).
    const std::string& FileName() const { return fileName_; }
    const std::string& Target() const { return target_; }
    // Whether the temporary file has no name (a kill leaves nothing behind).
    bool Unnamed() const { return unnamed_; }
    // The temporary file, open for reading and writing, for a writer that seeks in, reads back or
    // cuts what it wrote before Commit (a script's file stream); -1 once committed or discarded.
    int Fd() const { return fd_.Get(); }

    // Raises the EFileError the constructor raises for a link it does not follow, so that a
    // writer can stop before anything else (a backup) is written.
    static void CheckLinks(const std::string& fileName, TAtomicName how = TAtomicName::FollowLinks);
    // What fileName stands for now, walked as a write would walk it.
    static TFileIdentity IdentityOf(const std::string& fileName);

    // Where the writer notes the kept copies it leaves (name and identity), a file in the user's
    // own settings folder, so that only those are offered back; written through the writer,
    // merged under a lock of its own, read without following a link. Empty, the default: nowhere,
    // and no copy is offered.
    static void SetKeptCopyRecord(const std::string& fileName);
    static const std::string& KeptCopyRecord();
    // The copies of its old content that in-place writes of fileName killed on the way left
    // beside it ("NAME.tessivo-alt", "NAME.tessivo-alt-2", ...). Offered are only those the writer
    // noted as its own and that this user could have made: regular files of the user's with no
    // other name (but the hidden one a kill may leave) that nobody else may write; the others are
    // passed over, with the reason.
    static TKeptCopies OpenKeptCopies(const std::string& fileName);
    // The names of the copies offered, the newest last.
    static std::vector<std::string> KeptCopiesOf(const std::string& fileName);
    // The name of the first such copy, for tests and messages.
    static std::string KeptCopyName(const std::string& fileName);
    // Puts the content read from the copy back into fileName (links kept) and removes the copy,
    // unless another file took its name meanwhile. Raises EFileError; the copy then stays.
    static void RestoreKeptCopy(const std::string& fileName, const TKeptCopy& copy);
    // The same for the copy of that name, when it is one that is offered.
    static void RestoreKeptCopy(const std::string& fileName, const std::string& copy);
    // Notes at once that the user chose not to put these copies back; they stay on disk.
    static void DeclineKeptCopies(const std::vector<TKeptCopy>& copies);
    // Removes a copy whose save finished (as long as its name still names the copy read) and its note.
    static void DropKeptCopy(const TKeptCopy& copy);

    // Where a write tells in German what the user should know of but what does not fail it (a file
    // of another user's that became the user's, as only a privileged process can keep its owner):
    // for writes on the calling thread, until set again; without one, standard error.
    static void SetNoticeListener(std::function<void(const std::string& notice)> listener);

    // Called after the new content went into a file with hard links; an errno it answers
    // stands for a write that failed there.
    static void SetInPlaceHookForTest(std::function<int()> hook);
    // Called before every call that changes the disk, with its name ("create", "write", "fsync",
    // "truncate", "link", "rename", "unlink", ...), so that a test can end the process at each.
    static void SetStepHookForTest(std::function<void(const char* call)> hook);
    // Asked before the calls that nothing else makes fail in a test ("lock": the lock on a
    // temporary or a scratch folder; "syncfolder": syncing the folder's names; "open": opening a
    // file to write it in place); an errno it answers stands for that call failing.
    static void SetFailHookForTest(std::function<int(const char* call)> hook);
    // Named temporaries as on file systems without unnamed files.
    static void ForceNamedTemporariesForTest(bool force);

private:
    [[noreturn]] void Fail(const char* pattern, int error) const;
    // Writes into the file Commit decided on (decided), opened once and checked on the descriptor.
    void CommitInPlace(const struct stat& decided);
    void ReplaceTarget();
    void TakeNewName();
    // Raises EFileReplaced when the name no longer stands for what expected_ recorded.
    void CheckExpected(const TFileIdentity& now) const;

    std::string fileName_;
    std::string target_;
    std::string folder_;
    // The hidden name of a named temporary file; empty for an unnamed one.
    std::string tempName_;
    // Set by RestoreKeptCopy: the old content is safe in this copy already.
    std::string keptAlready_;
    TAtomicName how_;
    int mode_ = -1;
    bool timesSet_ = false;
    timespec times_[2] = {};
    TFdCloser fd_;
    bool unnamed_ = false;
    // The folder the name was walked to, held open, and the same as a name ("/proc/self/fd/N/")
    // for the calls that take names; base_ the entry in it.
    TFdCloser folderFd_;
    std::string at_;
    std::string base_;
    // What the walk found there: a regular file, and its status.
    struct stat walked_ {};
    bool walkedFile_ = false;
    TFileIdentity found_;
    TExpectedFile* expected_ = nullptr;
};

// A hidden folder of our own beside a file (".NAME.tessivo-XXXXXX/"), for a writer that is not
// ours, a load/save plug-in, to write the file's new content into under the file's own name, so
// that it reaches the file through TAtomicFile. Removed with its content when it goes; one that a
// killed process left goes at the next save of the file. Raises EFileError.
class TScratchFolder {
public:
    explicit TScratchFolder(const std::string& fileName);
    ~TScratchFolder();
    TScratchFolder(const TScratchFolder&) = delete;
    TScratchFolder& operator=(const TScratchFolder&) = delete;
    const std::string& File() const { return file_; }

private:
    std::string folder_;
    std::string file_;
    TFdCloser fd_;
};

// Renames from to to unless something exists at to (EEXIST), where the file system allows it at
// once, else after a check; answers 0, or -1 with errno.
int RenameNoReplace(const std::string& from, const std::string& to);

// A write past the file-size limit or into a closed pipe must fail with an error the writer
// reports, not end the process with its unsaved work: SIGXFSZ and SIGPIPE are ignored.
void IgnoreWriteSignals();
