// Files that several instances of the program keep at once (settings, favourites): each write
// puts only the writer's own changes into the file as it stands at that moment, so that no
// instance erases what another one wrote since it read the file.
#pragma once
#include <cstdint>
#include <functional>
#include <string>

// Under a lock on the folder the writer's target lies in (which the instances writing there take
// in turn, and which leaves nothing behind), reads what stands at the name now, hands it to merge
// (nullptr for no file) and puts merge's answer in its place through TAtomicFile in one rename;
// nothing is written when the answer equals what was read. Where the name leads is decided by the
// writer's rules; the read does not follow a link that took that place meanwhile. Raises
// EFileError when what stands there cannot be read (no regular file, larger than maxBytes, a read
// failure), so that it is not replaced by what was not seen; the writer's errors and what merge
// raises are passed on. The file then stays as it was.
void MergeIntoFile(const std::string& fileName, std::int64_t maxBytes,
                   const std::function<std::string(const std::string* now)>& merge);
