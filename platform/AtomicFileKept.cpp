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

    static constexpr char kWriting = 'w';  // the save has not ended
    static constexpr char kDeclined = 'd'; // the user chose not to put it back
    static constexpr char kSavedSince = 's'; // the file was written whole by a later save
};

std::string FileIdentity(const struct stat& st) { return std::to_string(st.st_dev) + ":" + std::to_string(st.st_ino); }

// Size and checksum of everything in fd, from its start; empty when it cannot be read.
std::string ContentOf(int fd)
{
    QCryptographicHash sum(QCryptographicHash::Sha256);
    off_t size = 0;
    if (ReadPieces(fd, [&](const char* data, std::size_t n, off_t at) {
            sum.addData(QByteArrayView(data, static_cast<qsizetype>(n)));
            size = at + static_cast<off_t>(n);
            return 0;
        }) != 0)
        return std::string();
    return std::to_string(size) + ":" + sum.result().toHex().toStdString();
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
            notes.push_back({Unescaped(f[0]), f[1], f[2], f[3], f[4][0]});
    }
    return notes;
}

// Writes the notes through the writer, the record's name replaced as such, readable by the user
// alone; no notes, no record. A note that cannot be written costs only the offer of its copy.
void WriteNotes(const std::vector<TKeptNote>& notes)
{
    if (notes.empty()) {
        Step("unlink");
        unlink(RecordName().c_str());
        return;
    }
    std::string text = "# Kopien des alten Inhalts, die tessivo beim Speichern an Ort und Stelle angelegt hat\n";
    for (const TKeptNote& n : notes)
        text += Escaped(n.copy) + "\t" + n.identity + "\t" + n.file + "\t" + n.content + "\t" + n.state + "\n";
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
    notes.Mark([&](const TKeptNote& n) { return n.file == file && n.state == TKeptNote::kWriting; },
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
        // Only where it is noted: a checksum costs a read of the whole new content.
        note.content = RecordName().empty() ? std::string() : ContentOf(fd_.Get());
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
    // The file as it is now, and its content's sum once a note asks for it.
    struct stat file;
    const TFdCloser fileFd(open(target.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    const bool fileKnown = fileFd.Get() >= 0 && fstat(fileFd.Get(), &file) == 0 && S_ISREG(file.st_mode);
    std::string fileContent;
    const auto saveOf = [&](const TKeptNote& note) {
        if (note.state == TKeptNote::kSavedSince || !fileKnown || FileIdentity(file) != note.file)
            return TKeptCopySave::SavedSince;
        if (note.content.empty() || note.content.compare(0, note.content.find(':'), std::to_string(file.st_size)) != 0)
            return TKeptCopySave::Interrupted;
        if (fileContent.empty())
            fileContent = ContentOf(fileFd.Get());
        return fileContent == note.content ? TKeptCopySave::Finished : TKeptCopySave::Interrupted;
    };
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
        result.offered.emplace_back(name, opened.Release(), made, KeptCopyIdentity(st), saveOf(*note),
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
