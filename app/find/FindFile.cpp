// The file search engine: preparing the targets, the walk, the accept test and the content scan.
#include "app/find/FindFile.h"
#include "platform/CodePage.h"
#include "platform/FdCloser.h"
#include "platform/PathNames.h"
#include "platform/ScopeGuard.h"
#include "shared/kl_procs.h"
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QThread>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Two byte-to-byte maps, one leaving bytes as they are and one lowering them with AnsiLowChar, so
// the content scan can compare through a table whether or not case counts.
struct ByteTables {
    unsigned char identity[256];
    unsigned char lower[256];
    ByteTables()
    {
        for (int b = 0; b < 256; ++b) {
            identity[b] = static_cast<unsigned char>(b);
            lower[b] = static_cast<unsigned char>(AnsiLowChar(static_cast<char>(b)));
        }
    }
};

// Built on the first call and kept until the program ends, which lets TContentCriteria hold a bare
// pointer into it.
const ByteTables& Tables()
{
    static const ByteTables tables;
    return tables;
}

bool IsDelimiter(unsigned char b) { return !IsAnsiAlnum(static_cast<char>(b)); }

// The cast matters: where char is signed, bytes from 0x80 up are negative and would count as
// blanks.
bool IsBlankOrControl(char c) { return static_cast<unsigned char>(c) <= ' '; }

std::string_view Trim(std::string_view s)
{
    while (!s.empty() && IsBlankOrControl(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && IsBlankOrControl(s.back()))
        s.remove_suffix(1);
    return s;
}

bool SameTextAnsi(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (AnsiLowChar(a[i]) != AnsiLowChar(b[i]))
            return false;
    return true;
}

// Trims the pieces, drops empty ones and keeps the first spelling of a repeated one: "*.c; *.C;;"
// gives just "*.c" when caseFree, and both masks otherwise.
std::vector<std::string> SplitList(std::string_view list, bool caseFree)
{
    std::vector<std::string> pieces;
    while (true) {
        const size_t semi = list.find(';');
        const std::string_view piece = Trim(list.substr(0, semi));
        if (!piece.empty()) {
            const bool known = std::any_of(pieces.begin(), pieces.end(), [&](const std::string& p) {
                return caseFree ? SameTextAnsi(p, piece) : p == piece;
            });
            if (!known)
                pieces.emplace_back(piece);
        }
        if (semi == std::string_view::npos)
            break;
        list.remove_prefix(semi + 1);
    }
    return pieces;
}

// "*" matches any run (none included), "?" exactly one character; once the text is used up, a
// rest of "*" and "?" alone still matches, so "ab?" takes "ab".
bool MatchesPart(std::string_view text, std::string_view mask)
{
    // Only the last "*" is remembered. On a mismatch it takes in one more character and matching
    // resumes behind it. Text "aab" with mask "*ab": the first "a" fits, the second is no "b", so
    // starT moves to 1, and "ab" then matches to the end.
    size_t t = 0, m = 0, starM = std::string_view::npos, starT = 0;
    while (t < text.size()) {
        // Tested before the literal comparison, so that a "*" in the mask acts as a wildcard even
        // where the text itself holds a "*".
        if (m < mask.size() && mask[m] == '*') {
            starM = m++;
            starT = t;
        } else if (m < mask.size() && (mask[m] == '?' || AnsiLowChar(mask[m]) == AnsiLowChar(text[t]))) {
            ++t;
            ++m;
        } else if (starM != std::string_view::npos) {
            m = starM + 1;
            t = ++starT;
        } else {
            return false;
        }
    }
    while (m < mask.size() && (mask[m] == '*' || mask[m] == '?'))
        ++m;
    return m == mask.size();
}

// The dot stays with ext, so "a.tar.gz" gives "a.tar" and ".gz", and ".profile" gives an empty
// base. A trailing dot leaves ext as ".", which keeps it apart from a name without a dot, where
// ext is empty.
void SplitAtLastDot(std::string_view s, std::string_view& base, std::string_view& ext)
{
    const size_t dot = s.rfind('.');
    if (dot == std::string_view::npos) {
        base = s;
        ext = {};
    } else {
        base = s.substr(0, dot);
        ext = s.substr(dot);
    }
}

// A leading ">" or "<" overrides the criteria's subfolder switch for one folder.
std::string_view StripRecursePrefix(std::string_view piece, bool subfolders, bool& recurse)
{
    recurse = subfolders;
    if (!piece.empty() && (piece.front() == '>' || piece.front() == '<')) {
        recurse = piece.front() == '>';
        piece.remove_prefix(1);
    }
    return piece;
}

// Days in the whole part and the time of day as a fraction: 18:00 is 64800 / 86400 = 0.75. Gives 0
// when the time cannot be converted.
TDateTime ToLocalDateTime(const struct statx_timestamp& ts)
{
    const time_t seconds = ts.tv_sec;
    struct tm local {};
    if (!localtime_r(&seconds, &local))
        return 0;
    const TDateTime date = SafeEncodeDate(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
    const double secs = local.tm_hour * 3600.0 + local.tm_min * 60.0 + local.tm_sec + ts.tv_nsec / 1e9;
    return date + secs / 86400.0;
}

// Describes the entry by its target; false for a dangling link or a vanished entry.
bool StatEntry(const std::string& path, std::string_view name, TSearchRec& rec, uint64_t* dev = nullptr,
               uint64_t* ino = nullptr)
{
    struct statx sx {};
    if (statx(AT_FDCWD, path.c_str(), AT_STATX_SYNC_AS_STAT, STATX_BASIC_STATS | STATX_BTIME, &sx) != 0)
        return false;
    rec.Name = std::string(name);
    const mode_t mode = sx.stx_mode;
    uint32_t attr = 0;
    if (S_ISDIR(mode))
        attr |= faDirectory;
    else if (S_ISREG(mode))
        attr |= faArchive;
    else
        attr |= faSysFile;
    // Hidden is decided by the leading dot alone. The name may be empty, as SearchTargets passes
    // it for a target folder, hence the test before front().
    if (!name.empty() && name.front() == '.')
        attr |= faHidden;
    // Looks at the owner's write bit only, whoever runs the search.
    if (!(mode & S_IWUSR))
        attr |= faReadOnly;
    rec.Attr = attr;
    rec.Size = S_ISDIR(mode) ? 0 : static_cast<int64_t>(sx.stx_size);
    rec.LastWriteTime = ToLocalDateTime(sx.stx_mtime);
    rec.LastAccessTime = ToLocalDateTime(sx.stx_atime);
    // Not every file system records a creation time. The returned mask tells, and the last write
    // time stands in when it is absent.
    rec.CreationTime = (sx.stx_mask & STATX_BTIME) ? ToLocalDateTime(sx.stx_btime) : rec.LastWriteTime;
    // Major number in the upper 32 bits, minor in the lower. Together with the inode number this
    // identifies a folder, whatever path led to it.
    if (dev)
        *dev = (static_cast<uint64_t>(sx.stx_dev_major) << 32) | sx.stx_dev_minor;
    if (ino)
        *ino = sx.stx_ino;
    return true;
}

// A limit with no time compares the date alone; one with no date the time alone.
bool WithinDateLimits(TDateTime value, TDateTime before, TDateTime after)
{
    // Cuts the value down to the part the limit speaks of. A "before" limit of 45000.0 turns
    // 45000.75 into 45000, so that whole day still passes; a limit of 0.5 compares only the time,
    // and 0.75 fails it.
    auto part = [value](TDateTime limit) {
        const double date = std::trunc(limit);
        if (limit == date)
            return std::trunc(value);
        if (date == 0)
            return value - std::trunc(value);
        return value;
    };
    // A limit of 0 means none is set.
    if (before != 0 && !(part(before) <= before))
        return false;
    if (after != 0 && !(part(after) >= after))
        return false;
    return true;
}

// One folder entry. The type from the listing costs nothing, while rec, dev and ino are filled
// only when SearchFolder first needs them, and hold nothing useful unless stat is 1.
struct DirEntry {
    std::string name;
    unsigned char type;
    int stat = 0; // 0 not yet, 1 done, -1 gone
    TSearchRec rec;
    uint64_t dev = 0, ino = 0;
};

// Reads the whole folder and closes it before returning, so a deep walk holds no chain of open
// folders. A folder that cannot be opened gives an empty list and no error.
std::vector<DirEntry> ListFolder(const std::string& folder)
{
    std::vector<DirEntry> entries;
    DIR* dir = opendir(folder.c_str());
    if (!dir)
        return entries;
    while (const dirent* d = readdir(dir)) {
        if (std::strcmp(d->d_name, ".") == 0 || std::strcmp(d->d_name, "..") == 0)
            continue;
        entries.push_back({d->d_name, d->d_type, 0, {}, {}});
    }
    closedir(dir);
    return entries;
}

// Finds, left to right, the positions whose mapped byte equals `first`, remembering where each
// case variant occurs next so that no stretch of the buffer is searched twice.
class FirstByteFinder {
public:
    // Collects the bytes that map to first: one for the identity map, usually two when case is
    // ignored. Only two are stored, but count_ runs on, so that Next can tell when two are not
    // enough.
    FirstByteFinder(const unsigned char* map, unsigned char first) : map_(map), first_(first)
    {
        for (int b = 0; b < 256; ++b) {
            if (map[b] != first)
                continue;
            if (count_ < 2)
                variants_[count_] = static_cast<unsigned char>(b);
            ++count_;
        }
    }
    // Call once per buffer before the first Next.
    void Reset() { next_[0] = next_[1] = nullptr, scanned_[0] = scanned_[1] = nullptr; }
    // Within one buffer, from must not move back and end must stay the same, as the remembered
    // positions rest on both. Returns null when nothing is left.
    const unsigned char* Next(const unsigned char* from, const unsigned char* end)
    {
        if (from >= end)
            return nullptr;
        // More variants than were stored: each byte goes through the map instead.
        if (count_ > 2) {
            for (const unsigned char* p = from; p < end; ++p)
                if (map_[*p] == first_)
                    return p;
            return nullptr;
        }
        const unsigned char* best = nullptr;
        for (int v = 0; v < count_; ++v) {
            // Searches again only if this variant was not looked for yet or its last hit lies
            // behind from. A null next_ with scanned_ set means that the variant does not occur in
            // the rest, so memchr is not repeated in vain.
            if (!scanned_[v] || (next_[v] && next_[v] < from)) {
                next_[v] = static_cast<const unsigned char*>(std::memchr(from, variants_[v], end - from));
                scanned_[v] = from;
            }
            if (next_[v] && (!best || next_[v] < best))
                best = next_[v];
        }
        return best;
    }

private:
    const unsigned char* map_;
    unsigned char first_;
    unsigned char variants_[2] = {};
    int count_ = 0;
    const unsigned char* next_[2] = {};
    const unsigned char* scanned_[2] = {};
};

constexpr size_t kChunk = 61440;
// How often a search on the window's thread lets the window answer while it reads one file.
constexpr qint64 kDispatchMs = 50;

// The byte form of the character that ends at buf[at - 1] as a Windows-1252 byte, for the
// delimiter test of the phrase's UTF-8 form; a letter stands in for what cannot be decoded.
unsigned char Utf8CharBefore(const unsigned char* buf, size_t at)
{
    // Steps back over continuation bytes (10xxxxxx) to the lead byte, at most four bytes in all;
    // at must be 1 or more. For "é", stored as C3 A9, it starts on A9 and stops on C3.
    size_t start = at - 1;
    while (start > 0 && at - start < 4 && (buf[start] & 0xC0) == 0x80)
        --start;
    unsigned char b = 0;
    const std::string_view s(reinterpret_cast<const char*>(buf + start), at - start);
    // The decoded character must fill the stretch exactly. Otherwise a letter is returned, which
    // is no delimiter, and the whole-word test fails.
    return Utf8CharToAnsi(s, b) == s.size() ? b : static_cast<unsigned char>('a');
}

// The phrase's UTF-8 form: its characters, each compared through the map, as UTF-8 from a
// start before limit; the match may run on to filled. want is the phrase as the map gives it.
bool ContainsUtf8Form(const unsigned char* buf, size_t filled, size_t limit, const unsigned char* want, size_t len,
                      const unsigned char* map, bool wholeWord, bool atStart, unsigned char before, bool eof)
{
    for (size_t at = 0; at < limit; ++at) {
        const unsigned char c = buf[at];
        // Quick rejection: an ASCII byte must map to the first wanted byte, and 80 to C1 cannot
        // begin a valid UTF-8 character. Other lead bytes are decoded below.
        if (c < 0x80 ? map[c] != want[0] : c < 0xC2)
            continue;
        size_t q = at, i = 0;
        for (unsigned char b = 0; i < len; ++i) {
            // Steps through the text by UTF-8 characters but through want by single bytes, so q -
            // at may exceed len. A result of 0, as for an undecodable sequence, ends the attempt.
            const size_t n = Utf8CharToAnsi(std::string_view(reinterpret_cast<const char*>(buf + q), filled - q), b);
            if (n == 0 || map[b] != want[i])
                break;
            q += n;
        }
        if (i < len)
            continue;
        if (wholeWord) {
            // At the buffer's start only the single byte before it is known. From 0x80 up it is
            // part of a longer character that cannot be judged here, so it does not count as a
            // delimiter.
            const bool startOk = at > 0 ? IsDelimiter(Utf8CharBefore(buf, at))
                                        : (atStart || (before < 0x80 && IsDelimiter(before)));
            unsigned char next = 'a';
            const bool endOk = q < filled
                                   ? (Utf8CharToAnsi(std::string_view(reinterpret_cast<const char*>(buf + q), filled - q),
                                                     next) == 0 ||
                                      IsDelimiter(next))
                                   : eof;
            if (!startOk || !endOk)
                continue;
        }
        return true;
    }
    return false;
}

} // namespace

// Turns the criteria's set into the bits that StatEntry puts in TSearchRec::Attr, so that
// AcceptFile can compare the two with plain bit operations.
uint32_t AttributesToBits(const TFileAttributes& a)
{
    uint32_t bits = 0;
    if (a.Contains(ffReadonly))
        bits |= faReadOnly;
    if (a.Contains(ffHidden))
        bits |= faHidden;
    if (a.Contains(ffSystem))
        bits |= faSysFile;
    if (a.Contains(ffDirectory))
        bits |= faDirectory;
    if (a.Contains(ffArchive))
        bits |= faArchive;
    return bits;
}

// The reverse of AttributesToBits; bits other than these five are dropped.
TFileAttributes BitsToAttributes(uint32_t bits)
{
    TFileAttributes a;
    if (bits & faReadOnly)
        a.Include(ffReadonly);
    if (bits & faHidden)
        a.Include(ffHidden);
    if (bits & faSysFile)
        a.Include(ffSystem);
    if (bits & faDirectory)
        a.Include(ffDirectory);
    if (bits & faArchive)
        a.Include(ffArchive);
    return a;
}

void TContentCriteria::SetPhrase(const std::string& value)
{
    phrase_ = value;
    Update();
}

void TContentCriteria::SetIgnoreCase(bool value)
{
    ignoreCase_ = value;
    Update();
}

// Has to run after a change of phrase_ or ignoreCase_, as both setters do. The scan maps only the
// file's bytes, so searchPhrase_ must already be in lower case whenever byteMap_ is the lowering
// table.
void TContentCriteria::Update()
{
    searchPhrase_ = ignoreCase_ ? AnsiLowerCase(phrase_) : phrase_;
    byteMap_ = ignoreCase_ ? Tables().lower : Tables().identity;
}

bool MatchesMask(std::string_view name, std::string_view mask)
{
    std::string_view nameBase, nameExt, maskBase, maskExt;
    SplitAtLastDot(name, nameBase, nameExt);
    SplitAtLastDot(mask, maskBase, maskExt);
    // A mask without a dot ignores the name's extension: "read" takes "read.txt", and "*" takes
    // any name.
    if (maskExt.empty())
        return MatchesPart(nameBase, maskBase);
    // A name without a dot is treated as if it ended in one. So "*.*" and "*." both take
    // "Makefile", while "*.txt" does not.
    if (nameExt.empty())
        nameExt = ".";
    return MatchesPart(nameExt, maskExt) && MatchesPart(nameBase, maskBase);
}

// Duplicates are dropped without regard to case, because masks are matched that way too.
std::vector<std::string> SplitMaskList(std::string_view list) { return SplitList(list, true); }

// A mask with a folder part applies only where folder ends in that part, compared without regard
// to case; the subfolders below do not match through it. If nothing follows the folder part, it
// takes any name there.
bool MatchesPathMask(std::string_view folder, std::string_view name, std::string_view mask)
{
    if (const size_t start = BaseNameStart(mask); start > 0) {
        const std::string_view folderPart = mask.substr(0, start);
        if (folder.size() < folderPart.size() || !SameTextAnsi(folder.substr(folder.size() - folderPart.size()), folderPart))
            return false;
        mask.remove_prefix(start);
    }
    return mask.empty() || MatchesMask(name, mask);
}

// Slides a window over the file, carrying a tail from read to read so that a match across the
// border is found. Each round looks for the phrase's own bytes first and then, for a phrase beyond
// ASCII, its UTF-8 form. False also stands for an abort, a read error or a file that cannot be
// opened.
bool FileContainsPhrase(const std::string& path, const TContentCriteria& content, const std::atomic<bool>* abort,
                        const std::function<void()>& poll)
{
    const std::string& phrase = content.SearchPhrase();
    const size_t len = phrase.size();
    // An empty phrase matches without the file being opened.
    if (len == 0)
        return true;
    // Non-blocking, so that opening a FIFO does not wait for a writer; only regular files are read.
    TFdCloser fd(open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    if (fd.Get() < 0)
        return false;
    struct stat st {};
    if (fstat(fd.Get(), &st) != 0 || !S_ISREG(st.st_mode))
        return false;
    const uint64_t size = static_cast<uint64_t>(st.st_size);
    if (size < len)
        return false;
    // A phrase beyond ASCII is looked for in its UTF-8 form as well, up to three bytes a
    // character: the carried-over tail holds the longest.
    const bool utf8Form = std::any_of(phrase.begin(), phrase.end(), [](char c) { return c < 0; });
    const size_t keep = utf8Form ? 3 * len : len;
    // Whatever the phrase's length, each read brings a full chunk behind the carried-over tail.
    const size_t bufSize = size <= kChunk ? static_cast<size_t>(size) : kChunk + keep;
    // Kept per thread, so that scanning many files does not allocate anew for each. It only grows
    // and may be larger than this file needs, which is why the reads are bounded by bufSize and
    // not by its size.
    thread_local std::vector<unsigned char> storage;
    if (storage.size() < bufSize)
        storage.resize(bufSize);
    unsigned char* buf = storage.data();
    const unsigned char* map = content.ByteMap();
    const auto* want = reinterpret_cast<const unsigned char*>(phrase.data());
    FirstByteFinder finder(map, want[0]);
    // Only the unchanged map leaves "A" as it is. The phrase can then be searched for directly
    // with memmem.
    const bool identity = map[static_cast<unsigned char>('A')] == 'A';
    bool atStart = true; // the byte before the buffer is the file's start
    unsigned char before = 0;
    size_t filled = 0;
    uint64_t total = 0;
    while (true) {
        // Polling comes before the flag is read: events run by poll may call Abort, and the search
        // then stops before another chunk is read.
        if (poll)
            poll();
        if (abort && abort->load(std::memory_order_relaxed))
            return false;
        bool eof = false;
        // One read may bring less than was asked for, so this goes on until the buffer is full or
        // the file ends. The tail arithmetic below relies on a full buffer in rounds that are not
        // the last.
        while (filled < bufSize) {
            const ssize_t got = read(fd.Get(), buf + filled, bufSize - filled);
            if (got < 0) {
                if (errno == EINTR)
                    continue;
                return false;
            }
            if (got == 0) {
                eof = true;
                break;
            }
            filled += static_cast<size_t>(got);
            total += static_cast<uint64_t>(got);
        }
        // The size known at opening ends the file, so a file that fits the buffer is read once.
        eof = eof || total >= size;
        // Reached when the file shrank after its size was taken. Without this the unsigned
        // subtraction below would wrap around.
        if (filled < len)
            return false;
        // Without the end of the file in the buffer, the last position's follower is unknown:
        // it is checked in the next round, from the carried-over tail.
        const size_t limit = eof ? filled - len + 1 : filled - len;
        const unsigned char* end = buf + limit;
        finder.Reset();
        for (const unsigned char* p = buf; p < end; ++p) {
            if (identity) {
                // A match must start before end but may run len - 1 bytes past it, which still
                // lies within filled. A hit refused by the whole-word test resumes one byte
                // further on.
                p = static_cast<const unsigned char*>(memmem(p, (end - p) + len - 1, want, len));
                if (!p)
                    break;
            } else {
                p = finder.Next(p, end);
                if (!p)
                    break;
                // The first byte was already matched by the finder.
                size_t i = 1;
                while (i < len && map[p[i]] == want[i])
                    ++i;
                if (i < len)
                    continue;
            }
            if (content.WholeWord) {
                const size_t at = static_cast<size_t>(p - buf);
                // At the buffer's start the neighbour is the byte saved from the previous round,
                // or the start of the file, which counts as a delimiter.
                const bool startOk = at > 0 ? IsDelimiter(buf[at - 1]) : (atStart || IsDelimiter(before));
                const bool endOk = at + len < filled ? IsDelimiter(buf[at + len]) : eof;
                if (!startOk || !endOk)
                    continue;
            }
            return true;
        }
        // Before the end of the file, the last keep positions are left for the next round, since a
        // match starting there might not be in the buffer whole.
        if (utf8Form && ContainsUtf8Form(buf, filled, eof ? filled : filled - keep, want, len, map, content.WholeWord,
                                         atStart, before, eof))
            return true;
        if (eof)
            return false;
        // Taken before the move overwrites it. With 10 bytes and a keep of 3, byte 6 becomes
        // before and bytes 7 to 9 move to the front, so start 7, left open in this round, is tried
        // as start 0 in the next.
        before = buf[filled - keep - 1];
        atStart = false;
        // The two ranges overlap when keep is larger than kChunk, which memcpy does not allow.
        std::memmove(buf, buf + filled - keep, keep);
        filled = keep;
    }
}

// Works on the text alone, without resolving links or checking that the folder exists.
// "/a/./b//../c" becomes "/a/c/", and ".." at the root is dropped. The result starts and ends with
// "/", so callers can append a name directly.
std::string NormalizeFolder(std::string_view folder)
{
    std::string full;
    if (folder.empty() || folder.front() != '/') {
        char cwd[4096];
        // If the current folder cannot be determined, a relative path is taken from the root.
        if (getcwd(cwd, sizeof cwd))
            full = cwd;
        full += '/';
    }
    full += folder;
    // These are views into full, which must not change until the result is put together.
    std::vector<std::string_view> parts;
    std::string_view rest(full);
    while (!rest.empty()) {
        const size_t slash = rest.find('/');
        const std::string_view part = rest.substr(0, slash);
        if (part == "..") {
            if (!parts.empty())
                parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        if (slash == std::string_view::npos)
            break;
        rest.remove_prefix(slash + 1);
    }
    std::string result = "/";
    for (std::string_view p : parts) {
        result += p;
        result += '/';
    }
    return result;
}

// Returns the entry already there for the same normalized path, so a folder named twice is
// searched once, with the masks of both mentions gathered in it.
TTargetFolder& TTargetFolderList::Add(const std::string& folder)
{
    const std::string path = NormalizeFolder(folder);
    // Folders differing in case are different folders here.
    for (TTargetFolder& f : Folders)
        if (f.Path == path)
            return f;
    Folders.push_back({path, {}, true, 0, 0});
    return Folders.back();
}

TTargetFolderList PrepareTargetFolders(const TFileCriteria& files)
{
    TTargetFolderList list;
    for (int i = 0; i < files.Excluded.Count(); ++i)
        list.Excluded.push_back(files.Excluded.Get(i));
    // Overwrites what an earlier mention set. For a folder named both in Included and in Location,
    // the switch of the later one, Location, holds.
    auto setFlags = [&](TTargetFolder& f, bool recurse) {
        f.Recurse = recurse;
        f.MinLevel = files.MinLevel;
        f.MaxLevel = files.MaxLevel;
    };
    for (int i = 0; i < files.Included.Count(); ++i) {
        // Needs a variable of its own, because rest is a view into it.
        const std::string entry = files.Included.Get(i);
        bool recurse;
        const std::string_view rest = StripRecursePrefix(entry, files.Subfolders, recurse);
        const size_t start = BaseNameStart(rest);
        TTargetFolder& f = list.Add(std::string(rest.substr(0, start)));
        f.Masks.emplace_back(rest.substr(start));
        setFlags(f, recurse);
    }
    const std::vector<std::string> masks = SplitMaskList(files.FileName);
    // Case counts here, unlike for masks. "/a" and ">/a" stay separate pieces, and Add then joins
    // them into one folder.
    for (const std::string& location : SplitList(files.Location, false)) {
        bool recurse;
        const std::string_view folder = StripRecursePrefix(location, files.Subfolders, recurse);
        TTargetFolder& f = list.Add(std::string(folder));
        f.Masks.insert(f.Masks.end(), masks.begin(), masks.end());
        setFlags(f, recurse);
    }
    return list;
}

// Runs the walk on a worker thread. OnFolderChange and OnFileMatch are therefore called on the
// worker in a threaded search, while the begin, abort and finish handlers are not called from it.
class TSearchThread : public QThread {
public:
    explicit TSearchThread(TFindFile* owner) : owner_(owner) {}

protected:
    void run() override { owner_->SearchTargets(); }

private:
    TFindFile* owner_;
};

TFindFile::TFindFile(QObject* owner) : QObject(owner) {}

TFindFile::~TFindFile()
{
    // Set before Abort: it silences the begin, abort and finish handlers and keeps Abort from
    // running the event loop on an object that is going away.
    destroying_ = true;
    Abort();
    // An Abort further up the stack may still wait for the worker; it must not outlive us.
    if (thread_) {
        thread_->wait();
        delete thread_;
        thread_ = nullptr;
    }
}

void TFindFile::Execute()
{
    // A call during a running search is ignored, including one made from OnSearchBegin or
    // OnSearchFinish.
    if (busy_)
        return;
    busy_ = true;
    aborted_ = false;
    missing_.clear();
    // If something below throws, Finish still clears busy_; without that, later calls would be
    // ignored for good.
    TScopeGuard finishOnError([this] { Finish(); });
    target_ = std::make_unique<TTargetSearch>();
    target_->TargetFolders = PrepareTargetFolders(Criteria.Files);
    target_->Attribute = Criteria.Attribute;
    target_->TimeStamp = Criteria.TimeStamp;
    target_->Size = Criteria.Size;
    target_->Content = Criteria.Content;
    // Folders have no content to search. Without this bit among the wanted attributes, AcceptFile
    // turns them down before the content test.
    if (!target_->Content.Phrase().empty())
        target_->Attribute.Attributes.Exclude(ffDirectory);
    DoSearchBegin();
    if (Threaded) {
        // A queued finished signal may be delivered after Abort has removed its thread and a new
        // search has begun. The number lets ThreadTerminated recognise and ignore it.
        const unsigned serial = ++serial_;
        thread_ = new TSearchThread(this);
        // Connected before the start, so that even a very short search reports its end. The queued
        // connection brings the handler to this object's thread.
        connect(
            thread_, &QThread::finished, this, [this, serial] { ThreadTerminated(serial); }, Qt::QueuedConnection);
        static constexpr QThread::Priority kPriorities[] = {
            QThread::IdlePriority,   QThread::LowestPriority,  QThread::LowPriority,         QThread::NormalPriority,
            QThread::HighPriority,   QThread::HighestPriority, QThread::TimeCriticalPriority};
        thread_->start(kPriorities[std::min<int>(ThreadPriority, tpTimeCritical)]);
    } else {
        SearchTargets();
        Finish();
    }
    finishOnError.Dismiss();
}

void TFindFile::Abort()
{
    if (!busy_ || aborted_)
        return;
    // Set before the handler runs, so that an Abort called from it returns at once.
    aborted_ = true;
    DoSearchAbort();
    QThread* worker = thread_;
    // Without a worker the flag is enough: SearchTargets returns further down the stack, and
    // Execute calls Finish itself.
    if (!worker)
        return;
    // The worker looks at the flag between entries and per chunk of a file, so the wait is short;
    // the window keeps its timers and paints meanwhile. Keys and clicks of the wait are dropped:
    // run afterwards they would act on what the user saw before the search ended. A destructor
    // does not run the event loop.
    if (!destroying_) {
        const QPointer<TFindFile> self(this);
        const TInputBlocker dropInput;
        while (!worker->wait(QDeadlineTimer(10))) {
            QCoreApplication::processEvents();
            // The events just run may have deleted this object, so self is tested before any
            // member is read.
            if (!self || thread_ != worker)
                return; // freed, or the termination handler ran meanwhile
        }
    }
    if (thread_ != worker)
        return;
    worker->wait();
    delete worker;
    thread_ = nullptr;
    Finish();
}

void TFindFile::ThreadTerminated(unsigned serial)
{
    // A null thread_ means that Abort has already cleaned up.
    if (serial != serial_ || !thread_)
        return;
    // The finished signal is sent shortly before the thread has really ended, and a QThread must
    // not be deleted while it runs.
    thread_->wait();
    delete thread_;
    thread_ = nullptr;
    Finish();
}

// The busy_ test makes a second call harmless, so the abort, the thread's end and the guard in
// Execute can share it.
void TFindFile::Finish()
{
    if (!busy_)
        return;
    // The handler runs while busy_ is set and target_ still exists.
    DoSearchFinish();
    target_.reset();
    currentTarget_ = nullptr;
    busy_ = false;
}

void TFindFile::DoSearchBegin()
{
    if (OnSearchBegin && !destroying_)
        OnSearchBegin(this);
}

void TFindFile::DoSearchFinish()
{
    if (OnSearchFinish && !destroying_)
        OnSearchFinish(this);
}

void TFindFile::DoSearchAbort()
{
    if (OnSearchAbort && !destroying_)
        OnSearchAbort(this);
}

TFolderIgnore TFindFile::DoFolderChange(const std::string& folder)
{
    // fiBoth matches neither branch in SearchFolder, so an aborted walk reports no files and goes
    // no deeper.
    if (aborted_)
        return fiBoth;
    TFolderIgnore ignore = fiNone;
    if (OnFolderChange)
        OnFolderChange(this, folder, ignore);
    return ignore;
}

void TFindFile::DoFileMatch(const std::string& folder, const TSearchRec& rec)
{
    if (!aborted_ && OnFileMatch)
        OnFileMatch(this, folder, rec);
}

// Runs the tests that need only rec and names first and leaves reading the file to the end.
bool TFindFile::AcceptFile(const std::string& folder, const TSearchRec& rec)
{
    const TTargetSearch& t = *target_;
    const uint32_t wanted = AttributesToBits(t.Attribute.Attributes);
    const uint32_t bits = rec.Attr & faAnyFile;
    // Without ExactMatch, the entry may have no attribute beyond the wanted ones: a read-only
    // archive file fails when only the archive bit is wanted. With it, the two sets must be equal.
    if (t.Attribute.ExactMatch ? bits != wanted : (bits & ~wanted) != 0)
        return false;
    const uint64_t size = static_cast<uint64_t>(rec.Size);
    // A limit of 0 is not applied, and both bounds are inclusive. Folders have size 0, so a
    // minimum turns them down.
    if ((t.Size.Min != 0 && size < t.Size.Min) || (t.Size.Max != 0 && size > t.Size.Max))
        return false;
    const TDateTimeCriteria& d = t.TimeStamp;
    if (!WithinDateLimits(rec.CreationTime, d.CreatedBefore, d.CreatedAfter) ||
        !WithinDateLimits(rec.LastWriteTime, d.ModifiedBefore, d.ModifiedAfter) ||
        !WithinDateLimits(rec.LastAccessTime, d.AccessedBefore, d.AccessedAfter))
        return false;
    const auto& excluded = t.TargetFolders.Excluded;
    for (auto it = excluded.rbegin(); it != excluded.rend(); ++it)
        if (MatchesPathMask(folder, rec.Name, *it))
            return false;
    if (t.Content.Phrase().empty())
        return true;
    if (Threaded)
        return FileContainsPhrase(folder + rec.Name, t.Content, &aborted_);
    // On the window's thread a big file would hold the window (and "Anhalten") until it is read
    // through: pending events are dispatched every few chunks' worth of time.
    QElapsedTimer sinceDispatch;
    sinceDispatch.start();
    return FileContainsPhrase(folder + rec.Name, t.Content, &aborted_, [&sinceDispatch] {
        if (sinceDispatch.elapsed() >= kDispatchMs) {
            QCoreApplication::processEvents();
            // Restarted after the dispatch, so that time spent in handlers does not count towards
            // the next one.
            sinceDispatch.restart();
        }
    });
}

// Each target gets its own visited set, so a folder reachable from two targets is walked for both.
// Targets that are gone or are not folders go to missing_ and do not stop the search.
void TFindFile::SearchTargets()
{
    for (const TTargetFolder& target : target_->TargetFolders.Folders) {
        if (aborted_)
            break;
        level_ = 0;
        currentTarget_ = &target;
        VisitedFolders visited;
        TSearchRec root;
        FolderId id{};
        if (StatEntry(target.Path, "", root, &id.dev, &id.ino) && (root.Attr & faDirectory))
            SearchFolder(target.Path, id, visited);
        else
            missing_.push_back(target.Path);
    }
}

void TFindFile::SearchFolder(const std::string& folder, FolderId id, VisitedFolders& visited)
{
    // Each folder once per target, however many links lead to it: a link back up would be
    // walked for ever, and links fanning out to the same folders would multiply the walk.
    if (!visited.insert(id).second)
        return;
    // The target folder itself is level 1. A MinLevel of 2 passes over its files but still goes
    // down, and a MaxLevel of 1 stays in it. The early return above comes before the increment, so
    // the count stays balanced.
    ++level_;
    const TTargetFolder& target = *currentTarget_;
    const TFolderIgnore ignore = DoFolderChange(folder);
    std::vector<DirEntry> entries = ListFolder(folder);
    // Asks the system about an entry at most once, and only after its name or type made it of
    // interest. The result, a failure included, serves both the file pass and the descent.
    auto stat = [&](DirEntry& e) {
        if (e.stat == 0)
            e.stat = StatEntry(folder + e.name, e.name, e.rec, &e.dev, &e.ino) ? 1 : -1;
        return e.stat == 1;
    };
    if ((ignore == fiNone || ignore == fiSubfolders) && level_ >= target.MinLevel) {
        // Matches are reported mask by mask, starting with the last one, and not in the order of
        // the listing.
        for (auto mask = target.Masks.rbegin(); mask != target.Masks.rend() && !aborted_; ++mask) {
            for (DirEntry& e : entries) {
                if (aborted_)
                    break;
                if (MatchesMask(e.name, *mask) && stat(e) && AcceptFile(folder, e.rec))
                    DoFileMatch(folder, e.rec);
            }
        }
    }
    if (target.Recurse && (ignore == fiNone || ignore == fiFiles) && (target.MaxLevel == 0 || level_ < target.MaxLevel)) {
        for (DirEntry& e : entries) {
            if (aborted_)
                break;
            // A link may lead to a folder, and some file systems do not report a type at all, so
            // both need a stat. Entries known to be something else are skipped without one.
            const bool maybeFolder = e.type == DT_DIR || e.type == DT_LNK || e.type == DT_UNKNOWN;
            if (maybeFolder && stat(e) && (e.rec.Attr & faDirectory))
                SearchFolder(folder + e.name + "/", {e.dev, e.ino}, visited);
        }
    }
    --level_;
}
