// Copying and moving files and folders into a folder.
#include "platform/FileOperations.h"
#include "platform/AtomicFile.h"
#include "platform/Exception.h"
#include "platform/FdCloser.h"
#include "platform/FileColumns.h"
#include "platform/FileTrust.h"
#include "platform/PathNames.h"
#include "platform/SystemError.h"
#include <QFile>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Copies or moves a list of files and folders into one folder. Execute checks the target, adds up
// the sizes and hands each source to Item, which settles name conflicts, tries a rename for a move
// and otherwise copies by type; CopyFolder calls Item again for its entries. The error list, the
// byte counts and the remembered "all" answers span the whole run. A failed item is noted and the
// rest go on, while a cancel passes up through every level. kChunk limits one read, and so the
// bytes between two chances to cancel.
constexpr size_t kChunk = 1 << 20;


std::string Join(const std::string& folder, const std::string& name)
{
    // The root already ends in a slash; without this case "/" and "a" would give "//a".
    return folder == "/" ? "/" + name : folder + "/" + name;
}

std::string RealPath(const std::string& path)
{
    // With nullptr realpath allocates the result, which must be freed here. A path that can't be
    // resolved comes back as given, so comparisons then go by its spelling.
    char* real = realpath(path.c_str(), nullptr);
    if (!real)
        return path;
    std::string result = real;
    free(real);
    return result;
}

bool Exists(const std::string& path)
{
    struct stat st {};
    // lstat doesn't follow links, so a link that points nowhere still counts as a taken name.
    return lstat(path.c_str(), &st) == 0;
}

bool ReadEntries(const std::string& folder, std::vector<std::string>& names)
{
    DIR* dir = opendir(folder.c_str());
    if (!dir)
        return false;
    // All names are gathered and the folder closed before the caller acts on them. A deep tree
    // thus holds no open directory per level, and a move that removes entries doesn't disturb the
    // reading.
    while (const dirent* entry = readdir(dir)) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..")
            names.push_back(name);
    }
    closedir(dir);
    return true;
}

// A hidden name beside target for a replacement that is put in place by rename.
std::string TempNameFor(const std::string& target) { return Join(FolderNameOf(target), "." + BaseNameOf(target) + ".XXXXXX"); }

void SetTimes(const std::string& path, const struct stat& st, bool link)
{
    // With link set, the times go onto the link itself and not onto what it points to.
    const timespec times[2] = {st.st_atim, st.st_mtim};
    utimensat(AT_FDCWD, path.c_str(), times, link ? AT_SYMLINK_NOFOLLOW : 0);
}

} // namespace

TFileOperation::TFileOperation(TFileOperationKind kind, std::vector<std::string> sources, std::string folder)
    : kind_(kind), sources_(std::move(sources)), folder_(std::move(folder))
{
}

QString TFileOperation::IntoItselfText() { return QStringLiteral("Ein Ordner kann nicht in sich selbst kopiert werden."); }

std::string TFileOperation::CopyName(const std::string& folder, const std::string& name, bool isFolder)
{
    std::string stem = name, ext;
    const size_t dot = name.rfind('.');
    // Only the last dot splits: "a.tar.gz" becomes "a.tar (Kopie).gz", then "a.tar (Kopie 2).gz".
    // In ".profile" the dot is at position 0, so the whole name is the stem and the result is
    // ".profile (Kopie)".
    if (!isFolder && dot != std::string::npos && dot > 0) {
        stem = name.substr(0, dot);
        ext = name.substr(dot);
    }
    // The name is free only at the moment of the check. The steps that create it later, such as
    // mkdir and symlink, fail on a name taken since and don't overwrite it.
    for (int n = 1;; ++n) {
        const std::string candidate =
            Join(folder, stem + (n == 1 ? std::string(" (Kopie)") : " (Kopie " + std::to_string(n) + ")") + ext);
        if (!Exists(candidate))
            return candidate;
    }
}

void TFileOperation::Fail(const QString& text) { errors_.push_back(text); }

void TFileOperation::FailErrno(const char* pattern, const std::string& name, int error)
{
    // Both values go into one arg call, which replaces them in a single pass; with two chained
    // calls, a file name containing "%2" would itself be filled in.
    Fail(QString::fromUtf8(pattern).arg(FileNameToQString(name), QString::fromStdString(SystemErrorText(error))));
}

// Links, devices and folders that can't be read count as 0. The sum only feeds the progress
// display, so it need not match the bytes copied.
int64_t TFileOperation::SizeOf(const std::string& path) const
{
    struct stat st {};
    if (lstat(path.c_str(), &st) != 0)
        return 0;
    if (S_ISREG(st.st_mode))
        return st.st_size;
    int64_t sum = 0;
    std::vector<std::string> names;
    if (S_ISDIR(st.st_mode) && ReadEntries(path, names))
        for (const auto& name : names)
            sum += SizeOf(Join(path, name));
    return sum;
}

// Without a callback the answer is to go on.
bool TFileOperation::Progress(const std::string& source) { return !OnProgress || OnProgress(source, done_, total_); }

bool TFileOperation::Execute()
{
    // A second call does no work and repeats the first outcome. The counts, errors and targets
    // would otherwise add up twice.
    if (executed_)
        return !cancelled_;
    executed_ = true;
    const std::string into = WithoutTrailingSlash(folder_);
    struct stat st {};
    // stat follows links, so the target may be a link to a folder. A missing target returns true
    // because the result only tells of cancelling; the failure is in the error list.
    if (stat(into.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
        Fail(QStringLiteral("Der Zielordner \"%1\" existiert nicht.").arg(FileNameToQString(into)));
        return true;
    }
    const std::string realInto = RealPath(into);
    // The total must be complete before the first progress call. The slash goes first, because
    // lstat on "link/" would look at the folder behind the link.
    for (auto& source : sources_) {
        source = WithoutTrailingSlash(source);
        total_ += SizeOf(source);
    }
    for (const auto& source : sources_) {
        if (lstat(source.c_str(), &st) != 0) {
            Fail(QStringLiteral("\"%1\" existiert nicht.").arg(FileNameToQString(source)));
            continue;
        }
        const bool isFolder = S_ISDIR(st.st_mode);
        if (isFolder) {
            const std::string realSource = RealPath(source);
            // For the source /a/b, the targets /a/b and /a/b/c are refused, but /a/bc is not,
            // thanks to the slash added for the prefix test. Root needs its own test, since "/"
            // plus a slash would match no path. Both sides are resolved, so a link can't hide that
            // they are the same folder.
            if (realSource == "/" || realInto == realSource || realInto.rfind(realSource + "/", 0) == 0) {
                Fail(IntoItselfText());
                continue;
            }
        }
        std::string target = Join(into, BaseNameOf(source));
        // The source already lies in the target folder. A move has nothing to do, and a copy takes
        // a free name at once, so no conflict question comes up.
        if (RealPath(FolderNameOf(source)) == realInto) {
            if (kind_ == fokMove)
                continue; // already there
            target = CopyName(into, BaseNameOf(source), isFolder);
        }
        const TResult result = Item(source, target, true);
        // Item may have changed target to a "(Kopie)" name, so it is recorded only afterwards.
        if (result == TResult::Done)
            targets_.push_back(target);
        if (result == TResult::Cancelled) {
            cancelled_ = true;
            break;
        }
    }
    return !cancelled_;
}

bool TFileOperation::Resolve(const std::function<TConflictAnswer(const std::string&, const std::string&)>& ask,
                             TConflictAnswer& all, const std::string& source, const std::string& target,
                             bool& replace, bool& keepBoth)
{
    replace = keepBoth = false;
    // caCancel, the starting value of all, means that no lasting answer was given yet. Without a
    // callback the answer stays caSkip.
    TConflictAnswer answer = all == caReplaceAll || all == caSkipAll ? all : caSkip;
    if (all != caReplaceAll && all != caSkipAll && ask)
        answer = ask(source, target);
    switch (answer) {
    case caReplaceAll:
    case caSkipAll:
        // all refers to all_ or allFolders_, so "all" for files never answers for folders. Only
        // the two "all" answers are stored here; a cancel isn't, as it ends the run anyway.
        all = answer;
        replace = answer == caReplaceAll;
        return true;
    case caReplace:
        replace = true;
        return true;
    case caKeepBoth:
        keepBoth = true;
        return true;
    case caCancel:
        return false;
    case caSkip:
        return true;
    }
    return true;
}

bool TFileOperation::MayMergeInto(const std::string& source, const std::string& target, const struct stat& st)
{
    const TTrustResult trust = EntryTrust(st, target);
    if (trust.Trusted())
        return true;
    Fail(QStringLiteral("\"%1\" wird nicht mit dem vorhandenen Ordner zusammengeführt: %2.")
             .arg(FileNameToQString(source), TrustProblemText(trust)));
    return false;
}

TFileOperation::TResult TFileOperation::Item(const std::string& source, std::string& target, bool asked)
{
    struct stat s {}, t {};
    if (lstat(source.c_str(), &s) != 0) {
        FailErrno("\"%1\" kann nicht gelesen werden: %2", source, errno);
        return TResult::Failed;
    }
    const bool isFolder = S_ISDIR(s.st_mode);
    bool merge = false, replace = false;
    // A free name skips all of this, and replace and merge stay false. As lstat is used, a link to
    // a folder counts as a link: set against a real folder it lands in the refused mixed case.
    if (lstat(target.c_str(), &t) == 0) {
        if (isFolder && S_ISDIR(t.st_mode)) {
            // Whatever goes in there is the other user's to read or to swap.
            if (!MayMergeInto(source, target, t))
                return TResult::Failed;
            bool keepBoth = false;
            // The replace result of Resolve lands in merge: for folders, "replace" means merging
            // and removes nothing from the target.
            if (asked && !Resolve(OnFolderConflict, allFolders_, source, target, merge, keepBoth))
                return TResult::Cancelled;
            if (!asked)
                merge = true;
            if (!merge && !keepBoth)
                return TResult::Skipped;
            if (keepBoth) {
                target = CopyName(FolderNameOf(target), BaseNameOf(target), true);
            } else if (asked) {
                // The question gave time to put another folder there.
                struct stat now {};
                // Device and inode together identify the folder the user was asked about; the name
                // alone could by now belong to another. The ownership check is repeated as well,
                // since the rights may have changed.
                if (lstat(target.c_str(), &now) != 0 || !S_ISDIR(now.st_mode) || now.st_dev != t.st_dev ||
                    now.st_ino != t.st_ino) {
                    Fail(QStringLiteral("\"%1\" wurde während der Rückfrage ersetzt und wird nicht zusammengeführt.")
                             .arg(FileNameToQString(target)));
                    return TResult::Failed;
                }
                if (!MayMergeInto(source, target, now))
                    return TResult::Failed;
            }
        } else if (isFolder || S_ISDIR(t.st_mode)) {
            Fail(QStringLiteral("\"%1\" kann nicht durch \"%2\" ersetzt werden: nur eines von beiden ist ein Ordner.")
                     .arg(FileNameToQString(target), FileNameToQString(source)));
            return TResult::Failed;
        } else {
            bool keepBoth = false;
            if (!Resolve(OnConflict, all_, source, target, replace, keepBoth))
                return TResult::Cancelled;
            if (!replace && !keepBoth)
                return TResult::Skipped;
            if (keepBoth)
                target = CopyName(FolderNameOf(target), BaseNameOf(target), false);
        }
    }
    // Renaming is tried before any copying. A merge can't use it, because the existing folder has
    // to stay; its entries come back through Item and are renamed one by one.
    if (kind_ == fokMove && !merge) {
        // Plain rename replaces an existing file in one step and is used only after a "replace"
        // answer. Otherwise a name that turned up since the check must not be overwritten.
        const int moved = replace ? rename(source.c_str(), target.c_str()) : RenameNoReplace(source, target);
        if (moved == 0) {
            // A rename reports no pieces, so the whole size is added at once to keep done_ in step
            // with total_. It is measured at the target, as the source name is gone.
            done_ += SizeOf(target);
            return Progress(source) ? TResult::Done : TResult::Cancelled;
        }
        if (errno != EXDEV) {
            FailErrno("\"%1\" kann nicht verschoben werden: %2", source, errno);
            return TResult::Failed;
        }
        // Another file system: the source goes only once its copy is complete.
    }
    TResult result;
    if (isFolder)
        return CopyFolder(source, target, merge);
    if (S_ISLNK(s.st_mode))
        result = CopyLink(source, target, replace);
    else if (S_ISREG(s.st_mode))
        result = CopyFile(source, target, replace);
    else {
        Fail(QStringLiteral("\"%1\" ist keine gewöhnliche Datei und wird nicht kopiert.")
                 .arg(FileNameToQString(source)));
        return TResult::Failed;
    }
    // The source is removed only after a complete copy. If that fails, the result stays Done, so
    // the copy is still listed among the targets, next to the error.
    if (result == TResult::Done && kind_ == fokMove && unlink(source.c_str()) != 0)
        FailErrno("\"%1\" wurde kopiert, aber nicht entfernt: %2", source, errno);
    return result;
}

TFileOperation::TResult TFileOperation::CopyFolder(const std::string& source, const std::string& target, bool merge)
{
    struct stat s {};
    std::vector<std::string> names;
    // The entries are read before mkdir, so an unreadable source leaves no empty folder in the
    // target.
    if (lstat(source.c_str(), &s) != 0 || !ReadEntries(source, names)) {
        FailErrno("Ordner \"%1\" kann nicht gelesen werden: %2", source, errno);
        return TResult::Failed;
    }
    // A folder made here is the user's alone while it fills, and ends with the source's mode; it
    // is held open so that the mode goes onto that folder, whatever takes its name meanwhile.
    TFdCloser made;
    if (!merge) {
        if (mkdir(target.c_str(), 0700) != 0) {
            FailErrno("Ordner \"%1\" kann nicht angelegt werden: %2", target, errno);
            return TResult::Failed;
        }
        // O_NOFOLLOW with O_DIRECTORY refuses a link that took the name since mkdir. If the open
        // fails, made stays at -1, and the step that sets mode and times is left out.
        made.Reset(open(target.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    }
    TResult result = TResult::Done;
    bool complete = true;
    for (const auto& name : names) {
        std::string child = Join(target, name);
        const TResult r = Item(Join(source, name), child, false);
        // A skipped entry counts against complete just as a failed one does. When one of three
        // files is skipped in a move, the source folder stays with that file in it, and rmdir
        // isn't tried.
        complete = complete && r == TResult::Done;
        if (r == TResult::Cancelled) {
            result = r;
            break;
        }
    }
    if (made.Get() >= 0) {
        // This comes after the entries: a source mode without write permission would stop the
        // filling, and each new entry would change the modification time. The mask keeps the
        // sticky bit but drops setuid and setgid, so 02775 becomes 0775. A merged folder keeps its
        // own mode and times.
        fchmod(made.Get(), s.st_mode & 01777);
        const timespec times[2] = {s.st_atim, s.st_mtim};
        futimens(made.Get(), times);
    }
    if (kind_ == fokMove && complete && rmdir(source.c_str()) != 0)
        FailErrno("\"%1\" wurde kopiert, aber nicht entfernt: %2", source, errno);
    return result;
}

TFileOperation::TResult TFileOperation::CopyLink(const std::string& source, const std::string& target, bool replace)
{
    struct stat s {};
    std::string points(4096, '\0');
    const ssize_t n = lstat(source.c_str(), &s) == 0 ? readlink(source.c_str(), points.data(), points.size()) : -1;
    // readlink cuts a long target short without an error, so a full buffer may hold only part of
    // it and is treated as too long. The longest accepted is 4095 bytes.
    if (n < 0 || static_cast<size_t>(n) >= points.size()) {
        FailErrno("\"%1\" kann nicht gelesen werden: %2", source, n < 0 ? errno : ENAMETOOLONG);
        return TResult::Failed;
    }
    points.resize(static_cast<size_t>(n));
    std::string made = target;
    if (replace) {
        // A free hidden name beside the target, then renamed over it.
        std::string temp = TempNameFor(target);
        // mkstemp fills in the X's with a name nobody uses. The file itself is removed again,
        // because symlink only works on a free name; if another takes it in between, symlink
        // fails.
        const TFdCloser probe(mkstemp(temp.data()));
        if (probe.Get() >= 0)
            unlink(temp.c_str());
        made = temp;
    }
    if (symlink(points.c_str(), made.c_str()) != 0) {
        FailErrno("\"%1\" kann nicht angelegt werden: %2", target, errno);
        return TResult::Failed;
    }
    if (replace && rename(made.c_str(), target.c_str()) != 0) {
        // Saved first, as unlink may overwrite errno before the message is built.
        const int error = errno;
        unlink(made.c_str());
        FailErrno("\"%1\" kann nicht ersetzt werden: %2", target, error);
        return TResult::Failed;
    }
    SetTimes(target, s, true);
    return Progress(source) ? TResult::Done : TResult::Cancelled;
}

TFileOperation::TResult TFileOperation::Pump(int in, const std::string& source,
                                             const std::function<void(const char*, size_t)>& write)
{
    std::vector<char> buffer(kChunk);
    for (;;) {
        const ssize_t n = read(in, buffer.data(), buffer.size());
        // A signal interrupted the read before any data came; that isn't an error, so it is
        // repeated.
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            FailErrno("\"%1\" kann nicht gelesen werden: %2", source, errno);
            return TResult::Failed;
        }
        if (n == 0)
            return TResult::Done;
        // May raise EFileError, which passes through here to the catch in CopyFile. done_ grows
        // only after the piece was taken: with full reads, 2.5 MiB are reported in three steps of
        // 1, 1 and 0.5 MiB.
        write(buffer.data(), static_cast<size_t>(n));
        done_ += n;
        if (!Progress(source))
            return TResult::Cancelled;
    }
}

TFileOperation::TResult TFileOperation::CopyFile(const std::string& source, const std::string& target, bool replace)
{
    // Asked before anything is opened, so a cancel between two files leaves no trace of the next.
    // Empty files, for which Pump never reports, get their progress call here.
    if (!Progress(source))
        return TResult::Cancelled;
    // Item saw a regular file; O_NOFOLLOW makes the open fail if a link has taken its place since.
    // Mode and times come from the open descriptor, and so from the very file being read.
    const TFdCloser in(open(source.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
    struct stat s {};
    if (in.Get() < 0 || fstat(in.Get(), &s) != 0) {
        FailErrno("\"%1\" kann nicht gelesen werden: %2", source, errno);
        return TResult::Failed;
    }
    // Through the program's one writer: written beside the target and put in place whole, so
    // cancelling, failing or a kill leaves the old file, or none, and nothing a kill leaves
    // outlasts the next write. A file there is replaced as a name (a link there replaced, not
    // written through); a new one takes a name still free, never one that appeared meanwhile.
    try {
        TAtomicFile out(target, replace ? TAtomicName::ReplaceName : TAtomicName::NewName);
        // Only the permission bits are passed on; setuid, setgid and sticky are dropped, so 04755
        // becomes 0755.
        out.SetMode(s.st_mode & 0777);
        const TResult result = Pump(in.Get(), source, [&](const char* data, size_t size) { out.Write(data, size); });
        if (result != TResult::Done)
            return result;
        // Set after the last piece, since writing would move the modification time again.
        out.SetTimes(s.st_atim, s.st_mtim);
        out.Commit();
    } catch (const EFileError& e) {
        Fail(QString::fromUtf8(e.what()));
        return TResult::Failed;
    }
    return TResult::Done;
}
