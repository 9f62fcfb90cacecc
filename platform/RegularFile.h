// Reading a whole file that must be a regular one (settings, sessions, projects, favourites):
// a pipe or device under such a name would block the reader or never end.
#pragma once
#include <cstdint>
#include <string>

struct stat;

enum class TReadFileResult { Done, Missing, NotRegular, TooLarge, Failed };

// Opens without blocking (O_NONBLOCK) and with extraFlags (O_NOFOLLOW), checks with fstat that
// it is a regular file of at most maxBytes, and reads it into bytes. error receives errno for
// Missing and Failed.
TReadFileResult ReadRegularFile(const std::string& fileName, std::string& bytes, std::int64_t maxBytes,
                                int* error = nullptr, int extraFlags = 0);

// The open of ReadRegularFile: for reading, without blocking, close-on-exec and with extraFlags
// (O_NOFOLLOW), then checked with fstat, into st, to be a regular file. The descriptor for the
// caller to close, or -1 with why (Missing, NotRegular or Failed) and errno as the failed call
// left it.
int OpenRegularFile(const std::string& fileName, struct stat& st, TReadFileResult& why, int extraFlags = 0);

// By the name's bytes, links followed: an existing regular file, an existing folder.
bool IsRegularFile(const std::string& fileName);
bool IsFolder(const std::string& fileName);
