#include "platform/MergedFile.h"
#include "platform/AtomicFile.h"
#include "platform/Exception.h"
#include "platform/FdCloser.h"
#include "platform/RegularFile.h"
#include <cerrno>
#include <filesystem>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

// The lock that instances writing into one folder take in turn, so that each one's read, merge
// and rename is whole before the next reads: a lock on the folder itself, which leaves no file
// behind and goes with the process however it ends. Where the folder cannot be locked (a file
// system without such locks) or another process keeps the lock beyond any write's time, the
// write goes on without it: it still takes in what the file held a moment before.
class TFolderLock {
public:
    explicit TFolderLock(const std::string& folder)
        : fd_(::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC))
    {
        for (int waited = 0; fd_.Get() >= 0 && ::flock(fd_.Get(), LOCK_EX | LOCK_NB) != 0; waited += kPollMs) {
            if ((errno != EWOULDBLOCK && errno != EINTR) || waited >= kWaitMs) {
                fd_.Reset();
                break;
            }
            ::usleep(kPollMs * 1000);
        }
    }

private:
    static constexpr int kPollMs = 5;
    static constexpr int kWaitMs = 3000;
    TFdCloser fd_; // its close releases the lock
};

} // namespace

void MergeIntoFile(const std::string& fileName, std::int64_t maxBytes,
                   const std::function<std::string(const std::string* now)>& merge)
{
    TAtomicFile file(fileName);
    const TFolderLock lock(std::filesystem::path(file.Target()).parent_path().string());
    std::string now;
    int err = 0;
    const TReadFileResult read = ReadRegularFile(file.Target(), now, maxBytes, &err, O_NOFOLLOW);
    if (read != TReadFileResult::Done && read != TReadFileResult::Missing)
        throw EFileError(Format("Die Datei \"%s\" konnte nicht gelesen werden und wird deshalb nicht überschrieben.",
                                fileName.c_str()));
    const bool missing = read == TReadFileResult::Missing;
    const std::string text = merge(missing ? nullptr : &now);
    // An unnamed temporary file, linked in only when complete: a kill leaves nothing behind.
    if (missing || text != now) {
        file.Write(text);
        file.Commit();
    }
}
