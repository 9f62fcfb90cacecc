// Kept copies as the writer leaves them: a record of its notes for a test, and a save in place
// killed on the way.
#pragma once
#include "platform/AtomicFile.h"
#include "tests/support/TempDir.h"
#include "tests/support/WriterHarness.h"
#include <algorithm>
#include <csignal>
#include <fcntl.h>
#include <functional>
#include <string>
#include <unistd.h>
#include <vector>

// The writer notes the copies it leaves in a folder of the test's while this lives.
class TKeptCopyRecord {
public:
    TKeptCopyRecord() { TAtomicFile::SetKeptCopyRecord(folder_.File("kept-copies")); }
    ~TKeptCopyRecord() { TAtomicFile::SetKeptCopyRecord(std::string()); }
    TKeptCopyRecord(const TKeptCopyRecord&) = delete;
    TKeptCopyRecord& operator=(const TKeptCopyRecord&) = delete;

private:
    TempDir folder_;
};

// Runs save in a forked child that is killed at the first call stop answers true for once a new
// copy of target's old content lies beside it; false when it was not killed.
inline bool KillInPlaceSave(const std::string& target, const std::function<void()>& save,
                            const std::function<bool(const char* call)>& stop)
{
    const std::size_t before = TAtomicFile::KeptCopiesOf(target).size();
    return RunForked([&](std::string&) {
               TAtomicFile::SetStepHookForTest([&](const char* call) {
                   if (TAtomicFile::KeptCopiesOf(target).size() > before && stop(call))
                       raise(SIGKILL);
               });
               save();
               return 0;
           })
        .Killed(SIGKILL);
}

// Before the first byte of the new content.
inline bool AtTheFirstWrite(const char* call) { return std::string(call) == "write"; }

// Leaves the copy that a save in place of name (a file with a further name), killed before its
// first byte, leaves beside it; answers the copy's name, empty when none was left.
inline std::string LeaveKeptCopy(const std::string& name)
{
    const std::vector<std::string> before = TAtomicFile::KeptCopiesOf(name);
    const bool killed = KillInPlaceSave(
        name,
        [&] {
            TAtomicFile file(name);
            file.Write("never written");
            file.Commit();
        },
        AtTheFirstWrite);
    std::vector<std::string> after = TAtomicFile::KeptCopiesOf(name);
    std::erase_if(after, [&](const std::string& c) { return std::find(before.begin(), before.end(), c) != before.end(); });
    return killed && after.size() == 1 ? after.back() : std::string();
}

// Another program writing into the file itself, its inode kept: bytes over what lies at offset
// at (dd conv=notrunc), or, with rewrite, as the whole new content (cat NEW > FILE).
inline bool WriteInPlace(const std::string& name, const std::string& bytes, off_t at = 0, bool rewrite = false)
{
    const int fd = ::open(name.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    bool done = !rewrite || ::ftruncate(fd, 0) == 0;
    for (std::size_t put = 0; done && put < bytes.size();) {
        const ssize_t n = ::pwrite(fd, bytes.data() + put, bytes.size() - put, at + static_cast<off_t>(put));
        done = n > 0;
        put += done ? static_cast<std::size_t>(n) : 0;
    }
    return ::close(fd) == 0 && done;
}

// Rewrites the record as a writer that noted no chunk sums left it.
inline void ForgetChunkSums()
{
    const std::string text = TempDir::Read(TAtomicFile::KeptCopyRecord());
    std::string stripped;
    for (std::size_t at = 0, end; (end = text.find('\n', at)) != std::string::npos; at = end + 1) {
        const std::string line = text.substr(at, end - at);
        stripped += (line[0] == '#' ? line : line.substr(0, line.rfind('\t'))) + "\n";
    }
    TAtomicFile record(TAtomicFile::KeptCopyRecord(), TAtomicName::ReplaceName);
    record.SetMode(0600);
    record.Write(stripped);
    record.Commit();
}
