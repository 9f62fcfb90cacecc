// The scratch folders and the cleanup: a load/save plug-in writes the file's new content into a
// hidden folder of ours beside it (locked while in use), from which it reaches the file through
// the writer. What a killed save left there, its hidden temporaries and scratch folders, goes at
// the next save of the file; only what is ours and not locked by a save still running.
#include "platform/AtomicFile.h"
#include "platform/AtomicFileParts.h"
#include "platform/PathNames.h"
#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace atomic_file {

// A scratch folder a killed plug-in save left: what it holds of ours goes, then the folder.
void RemoveScratchFolder(int dirFd, const std::string& path)
{
    if (DIR* d = fdopendir(dup(dirFd))) {
        while (const dirent* e = readdir(d)) {
            struct stat st;
            if (fstatat(dirFd, e->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode) &&
                st.st_uid == geteuid()) {
                Step("unlink");
                unlinkat(dirFd, e->d_name, 0);
            }
        }
        closedir(d);
    }
    Step("rmdir");
    rmdir(path.c_str());
}

// The hidden temporaries and scratch folders of earlier saves of base that a kill left in folder.
// Only what is ours goes: owned by this user, no further name (but a kept copy's, where the copy
// was named before its hidden name went), and not locked by a save still running.
void RemoveStaleTemporaries(const std::string& folder, const std::string& base)
{
    const std::vector<std::string> entries = FolderEntries(folder);
    std::vector<ino_t> kept;
    bool any = false;
    for (const std::string& e : entries) {
        any = any || IsHiddenTemporaryOf(e, base);
        struct stat st;
        if (KeptNumber(e, base) > 0 && lstat((folder + e).c_str(), &st) == 0)
            kept.push_back(st.st_ino);
    }
    if (!any)
        return;
    for (const std::string& e : entries) {
        if (!IsHiddenTemporaryOf(e, base))
            continue;
        const std::string path = folder + e;
        struct stat seen;
        // Never opened unless plainly ours in kind: a device may act on an open.
        if (lstat(path.c_str(), &seen) != 0 || !(S_ISREG(seen.st_mode) || S_ISDIR(seen.st_mode)))
            continue;
        const int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            continue;
        const TFdCloser closer(fd);
        struct stat st;
        if (fstat(fd, &st) != 0 || st.st_uid != geteuid() || flock(fd, LOCK_EX | LOCK_NB) != 0)
            continue;
        if (S_ISDIR(st.st_mode)) {
            RemoveScratchFolder(fd, path);
            continue;
        }
        const bool onlyOurs = st.st_nlink == 1 ||
                              (st.st_nlink == 2 && std::find(kept.begin(), kept.end(), st.st_ino) != kept.end());
        if (S_ISREG(st.st_mode) && onlyOurs) {
            Step("unlink");
            unlink(path.c_str());
        }
    }
}

} // namespace atomic_file

using namespace atomic_file;

TScratchFolder::TScratchFolder(const std::string& fileName)
{
    const std::string target = LinkedFileOr(fileName);
    const std::string base = BaseNameOf(target);
    folder_ = FolderOf(target) + "." + base + kTempTag + std::string(kRandomChars, 'X');
    Step("create");
    if (!mkdtemp(folder_.data()))
        FailFolder(FolderOf(target), errno);
    // Never used unlocked: a cleanup by another save of the file would take it away meanwhile.
    fd_.Reset(open(folder_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (const int error = fd_.Get() < 0 ? errno : Lock(fd_.Get())) {
        fd_.Reset();
        Step("rmdir");
        rmdir(folder_.c_str());
        FailFolder(FolderOf(target), error);
    }
    file_ = folder_ + "/" + base;
}

TScratchFolder::~TScratchFolder() { RemoveScratchFolder(fd_.Get(), folder_); }
