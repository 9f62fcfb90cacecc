// The kept copies: before an in-place write (a file with further hard links) changes a byte, the
// file's old content lies whole and synced in a visible copy "NAME.tessivo-alt" beside it (numbered
// while older ones are there), which goes once the new content is on disk and is put back when
// the write fails. Each copy is noted, before it takes its name, in a record beside the user's
// settings, with what the save is to write. Offered back at the next open are only the copies
// noted there that this user's writer could have made, read from the very descriptor that was
// checked, each with what the file shows of its save; the others are passed over with their
// reason.
#include "platform/AtomicFile.h"
#include "platform/AtomicFileParts.h"
#include "platform/PathNames.h"
#include "platform/SystemError.h"
#include <QCryptographicHash>
#include <algorithm>
#include <cctype>
#include <functional>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace atomic_file {

std::string KeptName(const std::string& base, int number)
{
    return base + kKeptTag + (number > 1 ? "-" + std::to_string(number) : std::string());
}

// The number of a kept copy's name, 0 for any other name.
int KeptNumber(const std::string& entry, const std::string& base)
{
    const std::string head = base + kKeptTag;
    if (entry.compare(0, head.size(), head) != 0)
        return 0;
    if (entry.size() == head.size())
        return 1;
    if (entry[head.size()] != '-' || entry.size() == head.size() + 1 || entry[head.size() + 1] == '0')
        return 0;
    int n = 0;
    for (std::size_t i = head.size() + 1; i < entry.size(); ++i) {
        if (!std::isdigit(static_cast<unsigned char>(entry[i])) || n > kMaxKeptCopies)
            return 0;
        n = n * 10 + (entry[i] - '0');
    }
    return n >= 2 && n <= kMaxKeptCopies ? n : 0;
}

int64_t Nanoseconds(const timespec& t) { return static_cast<int64_t>(t.tv_sec) * 1000000000 + t.tv_nsec; }

std::string KeptCopyIdentity(const struct stat& st)
{
    return std::to_string(st.st_dev) + ":" + std::to_string(st.st_ino) + ":" +
           std::to_string(Nanoseconds(st.st_mtim)) + ":" + std::to_string(st.st_size);
}

// The notes of the kept copies the writer left: a file in the user's settings folder, one line a
// copy, its fields apart by tabs. Only a noted copy is offered back; any other file at a copy's
// name may have been put there by whoever can rename in its folder.
struct TKeptNote {
    std::string copy;     // the copy's name as it was made
    std::string identity; // KeptCopyIdentity of the copy
    // The file written in place (device:inode) and what its new content is to be, so that a save
    // that finished can be told from one cut short.
    std::string file;
    std::string content; // size:SHA-256
    char state = kWriting;
    // The new content's checksum chunk by chunk ("CHUNKBYTES:" and kChunkSumChars a chunk), so
    // that a file torn by the save can be told from one that something else wrote since. Empty
    // in notes made without them.
    std::string chunks;

    static constexpr char kWriting = 'w';  // the save has not ended
    static constexpr char kDeclined = 'd'; // the user chose not to put it back
    static constexpr char kSavedSince = 's'; // the file was written whole by a later save
    static constexpr char kRestoring = 'r';  // the save has not ended, and the copy is being put back
};

// A kill cuts a write short only where a page of the file ends (the kernel copies a write page by
// page and stops between pages for a fatal signal, and the pieces are written from page ends) or
// at the new content's end. Chunks of a page are told apart wherever the write was cut; larger
// ones, so that a note of a large content stays a few kilobytes, but for the chunk it was cut in.
constexpr off_t kPageBytes = 4096;
constexpr off_t kMaxChunks = 256;
// The first eight bytes of a chunk's SHA-256, in hex: a chance change never matches.
constexpr std::size_t kChunkSumChars = 16;

off_t ChunkBytesFor(off_t size)
{
    const off_t perChunk = (size + kMaxChunks - 1) / kMaxChunks;
    return std::max(kPageBytes, (perChunk + kPageBytes - 1) / kPageBytes * kPageBytes);
}

// The checksums of a content chunk by chunk, as it is read from its start.
class TChunkSums {
public:
    explicit TChunkSums(off_t chunkBytes) : chunkBytes_(chunkBytes) {}
    // The piece of the content at offset at, handed on by chunk: each part, with its chunk's number.
    template <class Take> void ByChunk(const char* data, std::size_t size, off_t at, Take take) const
    {
        while (size > 0) {
            const std::size_t chunk = static_cast<std::size_t>(at / chunkBytes_);
            const std::size_t part =
                std::min(size, static_cast<std::size_t>((static_cast<off_t>(chunk) + 1) * chunkBytes_ - at));
            take(chunk, data, part, at);
            data += part;
            size -= part;
            at += static_cast<off_t>(part);
        }
    }
    void Add(const char* data, std::size_t size, off_t at)
    {
        ByChunk(data, size, at, [&](std::size_t chunk, const char* part, std::size_t partSize, off_t) {
            if (started_ && chunk != sums_.size())
                Close();
            sum_.addData(QByteArrayView(part, static_cast<qsizetype>(partSize)));
            started_ = true;
        });
    }
    std::vector<std::string> Sums()
    {
        Close();
        return std::move(sums_);
    }

private:
    void Close()
    {
        if (!started_)
            return;
        sums_.push_back(sum_.result().toHex().left(kChunkSumChars).toStdString());
        sum_.reset();
        started_ = false;
    }
    off_t chunkBytes_;
    QCryptographicHash sum_{QCryptographicHash::Sha256};
    std::vector<std::string> sums_;
    // A part of the chunk numbered sums_.size() went into sum_.
    bool started_ = false;
};

std::string FileIdentity(const struct stat& st) { return std::to_string(st.st_dev) + ":" + std::to_string(st.st_ino); }

// Notes what fd holds, from its start, as the new content of note's save: its size and checksum,
// and the checksum of each chunk; false when it cannot be read.
bool NoteNewContent(int fd, TKeptNote& note)
{
    struct stat st;
    if (fstat(fd, &st) != 0)
        return false;
    const off_t chunkBytes = ChunkBytesFor(st.st_size);
    QCryptographicHash sum(QCryptographicHash::Sha256);
    TChunkSums chunks(chunkBytes);
    off_t size = 0;
    if (ReadPieces(fd, [&](const char* data, std::size_t n, off_t at) {
            sum.addData(QByteArrayView(data, static_cast<qsizetype>(n)));
            chunks.Add(data, n, at);
            size = at + static_cast<off_t>(n);
            return 0;
        }) != 0)
        return false;
    note.content = std::to_string(size) + ":" + sum.result().toHex().toStdString();
    note.chunks = std::to_string(chunkBytes) + ":";
    for (const std::string& c : chunks.Sums())
        note.chunks += c;
    return true;
}

// A whole number as the note writes it; -1 for anything else.
off_t NoteNumber(const std::string& text)
{
    if (text.empty() || text.size() > 18 || !std::all_of(text.begin(), text.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)); }))
        return -1;
    return static_cast<off_t>(std::stoll(text));
}

// What the file (fd file, its status st) shows of the save in place note is of, the old content
// whole in the copy (fd copy). A kill leaves the new content's bytes up to where the write was cut
// and the old content's after it, the file as long as the longer of the two, until it is cut to
// the new content's size once that is whole; a kill while the copy is put back leaves the old
// content's bytes before that. Whatever else the file holds, something else wrote it since.
// Without the chunk sums, only the old content whole is told.
TKeptCopySave SaveShown(const TKeptNote& note, int file, const struct stat& st, int copy)
{
    if (note.state == TKeptNote::kSavedSince || FileIdentity(st) != note.file)
        return TKeptCopySave::SavedSince;
    struct stat old;
    const std::size_t colon = note.content.find(':');
    const off_t newSize = colon == std::string::npos ? -1 : NoteNumber(note.content.substr(0, colon));
    if (newSize < 0 || fstat(copy, &old) != 0)
        return TKeptCopySave::Unverified;
    const std::size_t chunksColon = note.chunks.find(':');
    off_t chunkBytes = chunksColon == std::string::npos ? -1 : NoteNumber(note.chunks.substr(0, chunksColon));
    const std::string sums = chunkBytes > 0 ? note.chunks.substr(chunksColon + 1) : std::string();
    if (chunkBytes < kPageBytes || chunkBytes % kPageBytes != 0 ||
        sums.size() != static_cast<std::size_t>((newSize + chunkBytes - 1) / chunkBytes) * kChunkSumChars)
        chunkBytes = -1;
    const bool verifiable = chunkBytes > 0;
    const TKeptCopySave changed = verifiable ? TKeptCopySave::ChangedSince : TKeptCopySave::Unverified;
    const off_t size = st.st_size;
    const bool whole = size == newSize;
    // A declined copy is only told from one whose save finished since: it is not asked about.
    const bool torn = note.state != TKeptNote::kDeclined &&
                      (size == old.st_size || (size > old.st_size && size <= newSize));
    if (!whole && !torn)
        return changed;
    const off_t grid = verifiable ? chunkBytes : kPageBytes;
    const std::size_t count = static_cast<std::size_t>((size + grid - 1) / grid);
    // Each chunk of the file: its sum as far as the new content reaches, and whether it holds
    // the old content's bytes, all of them and those past the new content's end.
    QCryptographicHash sum(QCryptographicHash::Sha256);
    TChunkSums summed(grid);
    std::vector<char> sameAsOld(count, 1), oldPastNew(count, 1);
    char oldBytes[1 << 16];
    const auto sameAsCopy = [&](const char* data, std::size_t n, off_t at) {
        return n == 0 || (ReadAt(copy, oldBytes, n, at) == static_cast<ssize_t>(n) && std::memcmp(data, oldBytes, n) == 0);
    };
    const auto compare = [&](std::size_t chunk, const char* data, std::size_t n, off_t at) {
        const std::size_t head = at < newSize ? std::min(n, static_cast<std::size_t>(newSize - at)) : 0;
        if (!sameAsCopy(data, head, at))
            sameAsOld[chunk] = 0;
        if (!sameAsCopy(data + head, n - head, at + static_cast<off_t>(head)))
            sameAsOld[chunk] = oldPastNew[chunk] = 0;
    };
    if (ReadPieces(file, [&](const char* data, std::size_t n, off_t at) {
            if (whole)
                sum.addData(QByteArrayView(data, static_cast<qsizetype>(n)));
            if (torn && verifiable && at < newSize)
                summed.Add(data, std::min(n, static_cast<std::size_t>(newSize - at)), at);
            if (torn)
                summed.ByChunk(data, n, at, compare);
            return 0;
        }) != 0)
        return TKeptCopySave::Unverified;
    if (whole && note.content.compare(colon + 1, std::string::npos, sum.result().toHex().toStdString()) == 0)
        return TKeptCopySave::Finished;
    if (!torn)
        return changed;
    const std::vector<std::string> fileSums = summed.Sums();
    // The parts the file is made of from its start, new (true) or old: the save's writes, and
    // before them those that put the copy back.
    std::vector<bool> parts{true, false};
    if (!verifiable)
        parts = {false};
    else if (note.state == TKeptNote::kRestoring)
        parts = {false, true, false};
    std::size_t part = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const off_t begin = static_cast<off_t>(i) * grid;
        const off_t end = std::min(begin + grid, size);
        const bool isNew = std::min(end, newSize) == std::min(begin + grid, newSize) && i < fileSums.size() &&
                           sums.compare(i * kChunkSumChars, kChunkSumChars, fileSums[i]) == 0 && oldPastNew[i];
        const auto holds = [&](bool newBytes) { return newBytes ? isNew : sameAsOld[i] != 0; };
        if (holds(parts[part]))
            continue;
        const bool more = part + 1 < parts.size();
        // A chunk of more than a page may be where a write was cut, new bytes before, old after.
        if (more && (holds(parts[part + 1]) || (begin < newSize && grid > kPageBytes))) {
            ++part;
            continue;
        }
        return changed;
    }
    return TKeptCopySave::Interrupted;
}

std::string& RecordName()
{
    static std::string name;
    return name;
}

// A record this large is none of ours.
constexpr off_t kMaxRecordBytes = 1 << 20;

// Names are bytes: the tab, the line ends and the escape itself are written as %XX.
std::string Escaped(const std::string& name)
{
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (const char c : name) {
        if (c == '%' || c == '\t' || c == '\n' || c == '\r') {
            out += '%';
            out += kHex[static_cast<unsigned char>(c) >> 4];
            out += kHex[static_cast<unsigned char>(c) & 15];
        } else {
            out += c;
        }
    }
    return out;
}

std::string Unescaped(const std::string& text)
{
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size() && std::isxdigit(static_cast<unsigned char>(text[i + 1])) &&
            std::isxdigit(static_cast<unsigned char>(text[i + 2]))) {
            out += static_cast<char>(std::stoi(text.substr(i + 1, 2), nullptr, 16));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

std::vector<std::string> Fields(const std::string& line)
{
    std::vector<std::string> fields;
    for (std::size_t at = 0;;) {
        const std::size_t tab = line.find('\t', at);
        fields.push_back(line.substr(at, tab == std::string::npos ? std::string::npos : tab - at));
        if (tab == std::string::npos)
            return fields;
        at = tab + 1;
    }
}

// The notes as the record holds them. Read without following a link, and only from the user's own
// file that nobody else may write or reach by a further name: any other could note any file.
std::vector<TKeptNote> ReadNotes()
{
    std::vector<TKeptNote> notes;
    if (RecordName().empty())
        return notes;
    const TFdCloser fd(open(RecordName().c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    struct stat st;
    if (fd.Get() < 0 || fstat(fd.Get(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != geteuid() ||
        (st.st_mode & (S_IWGRP | S_IWOTH)) || st.st_nlink != 1 || st.st_size > kMaxRecordBytes)
        return notes;
    std::string text;
    if (ReadPieces(fd.Get(), [&](const char* data, std::size_t n, off_t) {
            if (static_cast<off_t>(text.size() + n) > kMaxRecordBytes)
                return EFBIG;
            text.append(data, n);
            return 0;
        }) == EFBIG)
        return notes;
    for (std::size_t at = 0; at < text.size();) {
        std::size_t end = text.find('\n', at);
        if (end == std::string::npos)
            end = text.size();
        const std::string line = text.substr(at, end - at);
        at = end + 1;
        if (line.empty() || line[0] == '#')
            continue;
        const std::vector<std::string> f = Fields(line);
        if (f.size() >= 5 && f[4].size() == 1)
            notes.push_back({Unescaped(f[0]), f[1], f[2], f[3], f[4][0], f.size() >= 6 ? f[5] : std::string()});
    }
    return notes;
}

// Writes the notes through the writer, the record's name replaced as such, readable by the user
// alone; no notes, no record. A note that cannot be written costs only the offer of its copy.
// Past the record's cap the oldest notes lose their chunk sums (their copies are then offered
// with "Nein" the default), so that the record is never refused for its size.
void WriteNotes(const std::vector<TKeptNote>& notes)
{
    if (notes.empty()) {
        Step("unlink");
        unlink(RecordName().c_str());
        return;
    }
    std::string text = "# Kopien des alten Inhalts, die tessivo beim Speichern an Ort und Stelle angelegt hat\n";
    std::vector<std::string> lines, chunks;
    std::size_t size = text.size();
    for (const TKeptNote& n : notes) {
        lines.push_back(Escaped(n.copy) + "\t" + n.identity + "\t" + n.file + "\t" + n.content + "\t" + n.state + "\t");
        chunks.push_back(n.chunks);
        size += lines.back().size() + n.chunks.size() + 1;
    }
    for (std::size_t i = 0; i < chunks.size() && size > static_cast<std::size_t>(kMaxRecordBytes); ++i) {
        size -= chunks[i].size();
        chunks[i].clear();
    }
    for (std::size_t i = 0; i < lines.size(); ++i)
        text += lines[i] + chunks[i] + "\n";
    try {
        TAtomicFile record(RecordName(), TAtomicName::ReplaceName);
        record.SetMode(0600);
        record.Write(text);
        record.Commit();
    } catch (const EFileError&) {
    }
}

// A note whose copy is gone, or whose name now names another file, goes. Where the copy's folder
// lies on another file system than the copy did (a medium not mounted), the note stays.
bool CopyIsGone(const TKeptNote& note)
{
    struct stat st, folder;
    if (lstat(FolderArg(FolderOf(note.copy)), &folder) != 0 ||
        std::to_string(folder.st_dev) != note.identity.substr(0, note.identity.find(':')))
        return false;
    return lstat(note.copy.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || KeptCopyIdentity(st) != note.identity;
}

// The notes held under their lock while they are read, changed and written back, so that two
// instances never drop each other's; a copy is noted and named under it, so that no other finds
// its note without its copy. Without a record nothing is held.
class TNotes {
public:
    TNotes()
    {
        if (RecordName().empty())
            return;
        Step("create");
        lock_.Reset(open((RecordName() + ".lock").c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600));
        while (lock_.Get() >= 0 && flock(lock_.Get(), LOCK_EX) != 0 && errno == EINTR) {
        }
        notes_ = ReadNotes();
        const std::size_t read = notes_.size();
        std::erase_if(notes_, CopyIsGone);
        changed_ = notes_.size() != read;
    }
    ~TNotes()
    {
        if (changed_)
            WriteNotes(notes_);
    }
    TNotes(const TNotes&) = delete;
    TNotes& operator=(const TNotes&) = delete;

    // Noted before the copy takes its name, and written at once: a copy is never there unnoted.
    void Note(TKeptNote note)
    {
        if (RecordName().empty())
            return;
        std::erase_if(notes_, [&](const TKeptNote& n) { return n.identity == note.identity; });
        notes_.push_back(std::move(note));
        WriteNotes(notes_);
        changed_ = false;
    }
    // Sets the state of the notes with identity, or of the file's unended saves, written at once.
    void Mark(const std::function<bool(const TKeptNote&)>& which, char state)
    {
        for (TKeptNote& n : notes_)
            if (which(n) && n.state != state) {
                n.state = state;
                changed_ = true;
            }
    }

private:
    TFdCloser lock_;
    std::vector<TKeptNote> notes_;
    bool changed_ = false;
};

// The file (device:inode) was written whole: the notes of the copies that are gone go, and a copy
// that an earlier save of it left is no longer of the last save.
void NoteSavedWhole(const std::string& file)
{
    TNotes notes;
    notes.Mark([&](const TKeptNote& n) {
        return n.file == file && (n.state == TKeptNote::kWriting || n.state == TKeptNote::kRestoring);
    },
               TKeptNote::kSavedSince);
}

// Names the whole copy of the old content (in fd, or under the hidden name temp) beside the
// file without replacing an older one, noted first with what the save is to write (note, whose
// copy and identity this fills in); answers the name, or empty with errno set.
std::string NameKeptCopy(int fd, const std::string& temp, const std::string& folder, const std::string& base,
                         TKeptNote note)
{
    struct stat st;
    if (fstat(fd, &st) != 0)
        return std::string();
    note.identity = KeptCopyIdentity(st);
    TNotes notes;
    for (int number = 1; number <= kMaxKeptCopies; ++number) {
        const std::string name = folder + KeptName(base, number);
        struct stat taken;
        if (lstat(name.c_str(), &taken) == 0)
            continue;
        note.copy = name;
        notes.Note(note);
        int error = 0;
        if (temp.empty()) {
            error = LinkUnnamed(fd, name);
        } else {
            Step("link");
            error = link(temp.c_str(), name.c_str()) == 0 ? 0 : errno;
        }
        if (error == 0) {
            if (!temp.empty()) {
                Step("unlink");
                unlink(temp.c_str());
            }
            return name;
        }
        if (error != EEXIST) {
            errno = error;
            return std::string();
        }
    }
    errno = EEXIST;
    return std::string();
}

// The inodes of hidden temporaries of base: a kill between naming a kept copy and removing its
// hidden name leaves the copy with that second name.
std::vector<ino_t> HiddenTemporaryInodes(const std::string& folder, const std::string& base,
                                         const std::vector<std::string>& entries)
{
    std::vector<ino_t> inodes;
    for (const std::string& e : entries) {
        struct stat st;
        if (IsHiddenTemporaryOf(e, base) && lstat((folder + e).c_str(), &st) == 0 && S_ISREG(st.st_mode))
            inodes.push_back(st.st_ino);
    }
    return inodes;
}

// Why a kept copy, as its open descriptor shows it, is not one this user's writer made; null when
// it is. A copy of another's, or one others may change or reach by a further name, could hold
// any text: offered, one key would put it into the user's file.
const char* KeptCopyRefusal(const struct stat& st, const std::vector<ino_t>& hiddenTwins)
{
    if (!S_ISREG(st.st_mode))
        return "sie ist keine reguläre Datei";
    if (st.st_uid != geteuid())
        return "sie gehört einem anderen Benutzer";
    if (st.st_mode & (S_IWGRP | S_IWOTH))
        return "andere Benutzer dürfen sie ändern";
    const bool twin = st.st_nlink == 2 && std::find(hiddenTwins.begin(), hiddenTwins.end(), st.st_ino) != hiddenTwins.end();
    if (st.st_nlink != 1 && !twin)
        return "sie hat weitere Namen (harte Verweise)";
    return nullptr;
}


// The old content of a file written in place: the copy's name, and the copy open for reading when
// this write made it (not when it is being put back from there).
struct TOldContent {
    std::string name;
    TFdCloser fd;
};

// Copies the old content of target whole into a temporary, names it beside the file and puts the
// name on disk; answers errno, 0 on success, and leaves nothing on failure. Unnamed (or hidden)
// until whole, so that a partial copy is never taken for one.
int KeepOldContent(int target, const std::string& folder, const std::string& base, const TKeptNote& note,
                   TOldContent& old)
{
    std::string temp;
    old.fd.Reset(OpenTemporary(folder, base, temp));
    if (old.fd.Get() < 0)
        return errno;
    int error = CopyContent(target, old.fd.Get());
    if (error == 0) {
        old.name = NameKeptCopy(old.fd.Get(), temp, folder, base, note);
        error = old.name.empty() ? errno : 0;
    }
    if (error != 0) {
        if (!temp.empty()) {
            Step("unlink");
            unlink(temp.c_str());
        }
        return error;
    }
    // A copy whose name a crash may take away is no safe copy: the file is not touched.
    if ((error = SyncFolder(folder)) != 0) {
        Step("unlink");
        unlink(old.name.c_str());
    }
    return error;
}

// Writes the old content back over a failed in-place write and removes its copy; false when that
// failed too (the copy stays).
bool PutOldContentBack(const TOldContent& old, int target)
{
    if (CopyContent(old.fd.Get(), target) != 0)
        return false;
    Step("unlink");
    unlink(old.name.c_str());
    return true;
}

// Why an in-place write failed, and where the old content is: back in the file, or in the copy
// named kept.
std::string InPlaceFailureText(const std::string& fileName, int error, const std::string& kept)
{
    if (kept.empty())
        return Format("Fehler beim Schreiben von \"%s\": %s. Der alte Inhalt der Datei ist wiederhergestellt.",
                      fileName.c_str(), WriteErrorText(error).c_str());
    return Format("Fehler beim Schreiben von \"%s\": %s. Der alte Inhalt der Datei steht in \"%s\".",
                  fileName.c_str(), WriteErrorText(error).c_str(), kept.c_str());
}

} // namespace atomic_file

using namespace atomic_file;

void TAtomicFile::SetKeptCopyRecord(const std::string& fileName) { RecordName() = fileName; }

const std::string& TAtomicFile::KeptCopyRecord() { return RecordName(); }

TKeptCopy::TKeptCopy(std::string name, int fd, int64_t made, std::string identity, TKeptCopySave save, bool declined)
    : name_(std::move(name)), fd_(fd), made_(made), identity_(std::move(identity)), save_(save), declined_(declined)
{
}

// A renamed new file would leave the other names of the file with the old text: the bytes go
// into the file itself. Before its first byte changes, the old content lies whole and on disk in
// a visible copy beside it, which a user finds should the process die on the way; the copy goes
// once the new content is on disk, and comes back when the write fails. The file is opened once,
// without following a link, and written only when that descriptor shows the file decided on:
// whoever may rename in its folder could otherwise put a link or another file at its name between
// the decision and the open, and the text would land there.
void TAtomicFile::CommitInPlace(const struct stat& decided)
{
    int error = InjectedFailure("open");
    const TFdCloser target(error != 0 ? -1 : open(target_.c_str(), O_RDWR | O_NOFOLLOW | O_CLOEXEC));
    if (target.Get() < 0 && error == 0)
        error = errno;
    if (target.Get() < 0 && error != ELOOP)
        Fail("Datei \"%s\" kann nicht ersetzt werden", error);
    struct stat opened;
    if (target.Get() < 0 || fstat(target.Get(), &opened) != 0 || opened.st_dev != decided.st_dev ||
        opened.st_ino != decided.st_ino)
        throw EAtomicFileError(Format("\"%s\" wurde beim Speichern durch eine andere Datei oder eine symbolische "
                                      "Verknüpfung ersetzt. In sie wird nicht geschrieben.",
                                      fileName_.c_str()),
                               EBUSY);
    TOldContent old{keptAlready_, TFdCloser()};
    if (old.name.empty()) {
        TKeptNote note;
        note.file = FileIdentity(opened);
        // Only where it is noted: the checksums cost a read of the whole new content.
        if (!RecordName().empty())
            NoteNewContent(fd_.Get(), note);
        if (const int error = KeepOldContent(target.Get(), folder_, BaseNameOf(target_), note, old))
            Fail("Der alte Inhalt von \"%s\" kann nicht gesichert werden", error);
    }
    error = CopyContent(fd_.Get(), target.Get());
    if (error == 0)
        error = InPlaceFailure();
    if (error != 0) {
        const bool restored = old.fd.Get() >= 0 && PutOldContentBack(old, target.Get());
        throw EAtomicFileError(InPlaceFailureText(fileName_, error, restored ? std::string() : old.name), error);
    }
    if (keptAlready_.empty()) {
        Step("unlink");
        unlink(old.name.c_str());
        // The new content is on disk; a copy that a crash brings back is only offered again.
        SyncFolder(folder_);
        NoteSavedWhole(FileIdentity(opened));
    }
    Discard();
}

std::string TAtomicFile::KeptCopyName(const std::string& fileName)
{
    const std::string target = LinkedFileOr(fileName);
    return FolderOf(target) + KeptName(BaseNameOf(target), 1);
}

TKeptCopies TAtomicFile::OpenKeptCopies(const std::string& fileName)
{
    const std::string target = LinkedFileOr(fileName);
    const std::string folder = FolderOf(target);
    const std::string base = BaseNameOf(target);
    const std::vector<std::string> entries = FolderEntries(folder);
    const std::vector<ino_t> twins = HiddenTemporaryInodes(folder, base, entries);
    const std::vector<TKeptNote> notes = ReadNotes();
    // The file as it is now.
    struct stat file;
    const TFdCloser fileFd(open(target.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    const bool fileKnown = fileFd.Get() >= 0 && fstat(fileFd.Get(), &file) == 0 && S_ISREG(file.st_mode);
    TKeptCopies result;
    std::vector<int> numbers;
    for (const std::string& e : entries) {
        const int number = KeptNumber(e, base);
        struct stat st;
        if (number == 0 || lstat((folder + e).c_str(), &st) != 0)
            continue;
        const std::string name = folder + e;
        std::string reason;
        int fd = -1;
        std::vector<TKeptNote>::const_iterator note = notes.end();
        // Never opened unless a regular file: a device may act on an open.
        if (S_ISLNK(st.st_mode)) {
            reason = "sie ist ein symbolischer Verweis";
        } else if (!S_ISREG(st.st_mode)) {
            reason = "sie ist keine reguläre Datei";
        } else if ((fd = open(name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC)) < 0) {
            reason = "sie kann nicht gelesen werden: " + SystemErrorText(errno);
        } else if (fstat(fd, &st) != 0) {
            reason = "sie kann nicht gelesen werden: " + SystemErrorText(errno);
        } else if (const char* refused = KeptCopyRefusal(st, twins)) {
            reason = refused;
        } else if ((note = std::find_if(notes.begin(), notes.end(), [&](const TKeptNote& n) {
                        return n.identity == KeptCopyIdentity(st) && BaseNameOf(n.copy) == e;
                    })) == notes.end()) {
            reason = "sie ist nicht als Kopie vermerkt, die dieses Programm beim Speichern hinterlassen hat";
        }
        TFdCloser opened(fd);
        if (!reason.empty()) {
            result.passedOver.push_back({name, reason, KeptCopyIdentity(st)});
            continue;
        }
        const int64_t made = std::min(Nanoseconds(st.st_mtim), Nanoseconds(st.st_ctim));
        const TKeptCopySave save = fileKnown ? SaveShown(*note, fileFd.Get(), file, fd) : TKeptCopySave::SavedSince;
        result.offered.emplace_back(name, opened.Release(), made, KeptCopyIdentity(st), save,
                                    note->state == TKeptNote::kDeclined);
        numbers.push_back(number);
    }
    std::vector<std::size_t> order(result.offered.size());
    for (std::size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        const int64_t ma = result.offered[a].Made(), mb = result.offered[b].Made();
        return ma != mb ? ma < mb : numbers[a] < numbers[b];
    });
    std::vector<TKeptCopy> sorted;
    sorted.reserve(order.size());
    for (std::size_t i : order)
        sorted.push_back(std::move(result.offered[i]));
    result.offered = std::move(sorted);
    return result;
}

std::vector<std::string> TAtomicFile::KeptCopiesOf(const std::string& fileName)
{
    std::vector<std::string> names;
    for (const TKeptCopy& copy : OpenKeptCopies(fileName).offered)
        names.push_back(copy.Name());
    return names;
}

void TAtomicFile::RestoreKeptCopy(const std::string& fileName, const TKeptCopy& copy)
{
    if (lseek(copy.Fd(), 0, SEEK_SET) != 0) {
        const int error = errno;
        throw EAtomicFileError(Format("Die Kopie \"%s\" kann nicht gelesen werden: %s", copy.Name().c_str(),
                                      SystemErrorText(error).c_str()),
                               error);
    }
    {
        // A kill on the way leaves the old content before where it was cut, the save's torn
        // content after it: told as the same interrupted save.
        TNotes notes;
        notes.Mark([&](const TKeptNote& n) { return n.identity == copy.Identity() && n.state == TKeptNote::kWriting; },
                   TKeptNote::kRestoring);
    }
    TAtomicFile file(fileName);
    file.WriteFrom(copy.Fd(), copy.Name());
    // Written in place, the file needs no further copy: a kill on the way leaves this one.
    file.keptAlready_ = copy.Name();
    file.Commit();
    struct stat read, named;
    if (fstat(copy.Fd(), &read) == 0 && lstat(copy.Name().c_str(), &named) == 0 && read.st_dev == named.st_dev &&
        read.st_ino == named.st_ino) {
        Step("unlink");
        unlink(copy.Name().c_str());
    }
    // The content is back on disk; a copy that a crash brings back is only offered again.
    SyncFolder(file.folder_);
    struct stat written;
    if (stat(file.Target().c_str(), &written) == 0)
        NoteSavedWhole(FileIdentity(written));
}

void TAtomicFile::DeclineKeptCopies(const std::vector<TKeptCopy>& copies)
{
    TNotes notes;
    notes.Mark(
        [&](const TKeptNote& n) {
            return std::any_of(copies.begin(), copies.end(), [&](const TKeptCopy& c) { return c.Identity() == n.identity; });
        },
        TKeptNote::kDeclined);
}

void TAtomicFile::DropKeptCopy(const TKeptCopy& copy)
{
    struct stat read, named;
    if (fstat(copy.Fd(), &read) == 0 && lstat(copy.Name().c_str(), &named) == 0 &&
        KeptCopyIdentity(read) == KeptCopyIdentity(named)) {
        Step("unlink");
        unlink(copy.Name().c_str());
    }
    const TNotes notes;
}

void TAtomicFile::RestoreKeptCopy(const std::string& fileName, const std::string& copy)
{
    TKeptCopies copies = OpenKeptCopies(fileName);
    for (const TKeptCopy& c : copies.offered)
        if (c.Name() == copy)
            return RestoreKeptCopy(fileName, c);
    std::string why = "sie ist keine Kopie des alten Inhalts dieser Datei";
    for (const TPassedOverCopy& p : copies.passedOver)
        if (p.name == copy)
            why = p.reason;
    throw EAtomicFileError(Format("Die Kopie \"%s\" wird nicht zurückgeholt: %s", copy.c_str(), why.c_str()), EPERM);
}
