// What the writer's units (AtomicFile, AtomicFileKept, AtomicFileScratch) share, and nothing
// outside them uses: the names of the temporaries and kept copies, and the calls on them.
#pragma once
#include <cstddef>
#include <functional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace atomic_file {

// Hidden temporaries are "." NAME kTempTag and six letters or digits; the copy an in-place write
// keeps is NAME kKeptTag, then "-2", "-3", ... when older ones are still there. Distinct tags, so
// that a user's own files are never taken for ours.
inline constexpr char kTempTag[] = ".tessivo-";
inline constexpr char kKeptTag[] = ".tessivo-alt";
inline constexpr int kRandomChars = 6;
inline constexpr int kMaxKeptCopies = 100;

// Before every call that changes the disk, for the test hook.
void Step(const char* call);
// The errno a test makes call fail with that it could not make fail otherwise; 0 for none.
int InjectedFailure(const char* call);
// The errno the test hook answers for an in-place write that went in; 0 for none.
int InPlaceFailure();
// Our lock on a temporary or scratch folder just made; answers errno, 0 on success.
int Lock(int fd);

// The folder as FolderOf gives it, for a call: "." for the current one.
const char* FolderArg(const std::string& folder);
// Where the links of fileName lead; the name itself when they cannot be followed.
std::string LinkedFileOr(const std::string& fileName);
std::vector<std::string> FolderEntries(const std::string& folder);
// Raises the error that nothing can be made in folder.
[[noreturn]] void FailFolder(const std::string& folder, int error);

// Puts the names changed in folder on disk; answers errno, 0 on success (or where it cannot be done).
int SyncFolder(const std::string& folder);
bool IsHiddenTemporaryOf(const std::string& entry, const std::string& base);
// Gives an unnamed file a name; answers errno, 0 on success (EEXIST: the name is taken).
int LinkUnnamed(int fd, const std::string& name);
// A locked temporary file in folder, unnamed where the file system allows (name stays empty),
// else hidden; -1 with errno.
int OpenTemporary(const std::string& folder, const std::string& base, std::string& name);
// Reads size bytes of fd at offset at, fewer only where the file ends; answers how many, -1 with errno.
ssize_t ReadAt(int fd, char* data, std::size_t size, off_t at);
// Hands every byte of fd, from its start, to take piece by piece with its offset; answers errno
// (or what take answers), 0 on success.
int ReadPieces(int fd, const std::function<int(const char* data, std::size_t size, off_t at)>& take);
// Copies every byte of from over the start of to, cuts and syncs to; answers errno, 0 on success.
int CopyContent(int from, int to);

// The number of a kept copy's name, 0 for any other name.
int KeptNumber(const std::string& entry, const std::string& base);
// What killed saves of base left in folder, as far as it is ours and not in use.
void RemoveStaleTemporaries(const std::string& folder, const std::string& base);

} // namespace atomic_file
