// TDbfTable: dBase III reading on demand, field-wise writing under record locks.
#include "components/DbfTable.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cctype>
#include <climits>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

#include "platform/CodePage.h"
#include "platform/Exception.h"
#include "platform/PathNames.h"
#include "platform/RegularFile.h"

namespace {

// Open checks the header and field descriptors and keeps the layout; Record then reads records in
// small batches into one buffer, from which the cell texts are made. An edit goes straight to the
// file: the text is encoded to the field's exact width, the record is locked, the bytes and the
// header's date are written, and the buffer is dropped so that the next read comes from disk.
// Records count from 1, fields from 0.
constexpr int kBufferSize = 4096;
constexpr int kMemoBlock = 512;
constexpr int kMemoShownMax = 64 * 1024;   // only the first line is shown; stop looking after this

int U16(const unsigned char* p) { return p[0] | (p[1] << 8); }
// Lowest byte first: 2C 01 00 00 is 300. Each byte is widened before the shift, because a top byte
// of 0x80 or more would overflow an int.
uint32_t U32(const unsigned char* p)
{
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

// pread until count bytes or the end of the file; returns the bytes read, -1 on error.
ssize_t ReadAt(int fd, char* dst, size_t count, off_t offset)
{
    size_t done = 0;
    while (done < count) {
        ssize_t n = ::pread(fd, dst + done, count - done, offset + off_t(done));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return -1;
        }
        // End of the file: the short count tells the caller how much was there.
        if (n == 0)
            break;
        done += size_t(n);
    }
    return ssize_t(done);
}

// Goes on after partial and interrupted writes. On false, part of the bytes may already be in the
// file.
bool WriteAt(int fd, const char* src, size_t count, off_t offset)
{
    size_t done = 0;
    while (done < count) {
        ssize_t n = ::pwrite(fd, src + done, count - done, offset + off_t(done));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        done += size_t(n);
    }
    return true;
}

std::string TrimRight(std::string s)
{
    while (!s.empty() && (s.back() == ' ' || s.back() == '\0'))
        s.pop_back();
    return s;
}

std::string Trim(const std::string& s)
{
    size_t b = s.find_first_not_of(' ');
    if (b == std::string::npos)
        return {};
    return TrimRight(s.substr(b));
}

// False for empty text, so a blank field is never taken for a date or a block number.
bool AllDigits(const std::string& s)
{
    return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool ValidDate(int y, int m, int d)
{
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (y < 1 || y > 9999 || m < 1 || m > 12 || d < 1)
        return false;
    // 2000 is a leap year, 1900 is not.
    bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    return d <= days[m - 1] + (m == 2 && leap ? 1 : 0);
}

// "dd.MM.yyyy" (day and month may have one digit) to "YYYYMMDD"; empty stays empty.
bool EncodeDate(const std::string& text, std::string& out)
{
    std::string t = Trim(text);
    if (t.empty()) {
        out = std::string(8, ' ');
        return true;
    }
    size_t p1 = t.find('.');
    size_t p2 = p1 == std::string::npos ? p1 : t.find('.', p1 + 1);
    if (p2 == std::string::npos)
        return false;
    std::string ds = t.substr(0, p1), ms = t.substr(p1 + 1, p2 - p1 - 1), ys = t.substr(p2 + 1);
    // Lengths and digits are checked before std::stoi, which therefore can neither throw nor
    // overflow. "5.3.2024" becomes "20240305"; a third point ends up in the year and fails here.
    if (!AllDigits(ds) || !AllDigits(ms) || !AllDigits(ys) || ds.size() > 2 || ms.size() > 2 || ys.size() != 4)
        return false;
    int d = std::stoi(ds), m = std::stoi(ms), y = std::stoi(ys);
    if (!ValidDate(y, m, d))
        return false;
    out = Format("%04d%02d%02d", y, m, d);
    return true;
}

// A number right-aligned in width with exactly decimals places; empty text is a blank field.
bool EncodeNumber(const std::string& text, int width, int decimals, std::string& out)
{
    std::string t = Trim(text);
    if (t.empty()) {
        out = std::string(size_t(width), ' ');
        return true;
    }
    std::string sign;
    size_t i = 0;
    if (t[0] == '-' || t[0] == '+') {
        if (t[0] == '-')
            sign = "-";
        i = 1;
    }
    std::string intPart, frac;
    bool point = false;
    for (; i < t.size(); ++i) {
        char c = t[i];
        if (c >= '0' && c <= '9')
            (point ? frac : intPart) += c;
        else if ((c == '.' || c == ',') && !point)
            point = true;
        else
            return false;
    }
    // A lone sign or point is no number.
    if (intPart.empty() && frac.empty())
        return false;
    // Surplus places are refused, not rounded: with two decimals even "1.500" fails.
    if (int(frac.size()) > decimals)
        return false;
    // For text without a digit other than 0, find_first_not_of gives npos and the minimum erases
    // everything; the next step puts one zero back. So "007" becomes "7", "000" becomes "0" and
    // ".5" gets its leading zero.
    intPart.erase(0, std::min(intPart.find_first_not_of('0'), intPart.size()));
    if (intPart.empty())
        intPart = "0";
    std::string n = sign + intPart;
    if (decimals > 0)
        n += "." + frac + std::string(size_t(decimals) - frac.size(), '0');
    // Sign and point count towards the width: "-3,5" with width 8 and two decimals becomes "-3.50"
    // behind three spaces.
    if (int(n.size()) > width)
        return false;
    out = std::string(size_t(width) - n.size(), ' ') + n;
    return true;
}

// Opens only a regular file, without waiting: a FIFO or a device beside a table would block the
// open or the first read for as long as nobody writes to it. errno is ENXIO for any other kind.
TFdCloser OpenTableFile(const std::string& name, int flags)
{
    struct stat st{};
    TReadFileResult why = TReadFileResult::Done;
    TFdCloser fd(OpenRegularFile(name, st, why, flags | O_NOCTTY));
    // Callers read errno after a failure: Open to decide on a read-only try, the memo search to
    // tell a missing file from an unreadable one.
    if (fd.Get() < 0) {
        if (why == TReadFileResult::NotRegular)
            errno = ENXIO;
        return fd;
    }
    ::fcntl(fd.Get(), F_SETFL, ::fcntl(fd.Get(), F_GETFL) & ~O_NONBLOCK);
    return fd;
}

// The date of last update as dBase keeps it in header bytes 1 to 3: years since 1900, month, day.
void TodayInHeader(char* out)
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // tm_year already counts from 1900, so 2024 is stored as 124; tm_mon counts from 0 and needs
    // the 1.
    out[0] = char(local.tm_year);
    out[1] = char(local.tm_mon + 1);
    out[2] = char(local.tm_mday);
}

} // namespace

TDbfTable::~TDbfTable() { Close(); }

// Only closes the old table and keeps the name; nothing is read before Open.
void TDbfTable::SetFileName(const std::string& fileName)
{
    Close();
    fileName_ = fileName;
}

// Back to the state before Open: without a descriptor and rows, reads return nothing and edits are
// refused. The file name stays, so the table can be opened again.
void TDbfTable::Close()
{
    memoFd_.Reset();
    fd_.Reset();
    unreadableMemo_.clear();
    readOnly_ = false;
    fields_.clear();
    headerLength_ = recordLength_ = headerCount_ = rows_ = 0;
    buf_.clear();
    bufFirst_ = bufCount_ = 0;
}

// Everything is parsed into locals and moved to the members only after the last header check, so a
// file that is refused throws and leaves the table closed.
void TDbfTable::Open()
{
    Close();
    const std::string invalid = Format("Keine gültige dBase-Datei: %s", fileName_.c_str());
    TFdCloser file = OpenTableFile(fileName_, O_RDWR);
    bool readOnly = false;
    // Only a lack of write permission leads to the second, read-only try; other errors are final.
    if (file.Get() < 0 && (errno == EACCES || errno == EROFS || errno == EPERM)) {
        file = OpenTableFile(fileName_, O_RDONLY);
        readOnly = true;
    }
    const int fd = file.Get();
    auto fail = [&]() { throw EFileError(invalid); };
    if (fd < 0)
        fail();
    struct stat st{};
    if (::fstat(fd, &st) != 0)
        fail();
    unsigned char head[32];
    if (ReadAt(fd, reinterpret_cast<char*>(head), 32, 0) != 32)
        fail();
    // Whether a memo file is looked for depends on the field types further down, not on this byte.
    if (head[0] != 0x03 && head[0] != 0x83)
        fail();
    const uint32_t count = U32(head + 4);
    const int headerLength = U16(head + 8);
    const int recordLength = U16(head + 10);
    // At least one descriptor and the terminator, all inside the file.
    if (headerLength < 32 + 32 + 1 || headerLength > st.st_size || recordLength < 2)
        fail();
    std::vector<unsigned char> header(static_cast<size_t>(headerLength));
    if (ReadAt(fd, reinterpret_cast<char*>(header.data()), header.size(), 0) != headerLength)
        fail();
    std::vector<TDbfField> fields;
    int pos = 32;
    // Byte 0 of a record is its deletion flag, so the first field starts at 1.
    int offset = 1;
    for (;;) {
        if (pos >= headerLength)
            fail();   // no terminator inside the header
        if (header[size_t(pos)] == 0x0D)
            break;
        if (pos + 32 > headerLength)
            fail();
        const unsigned char* d = header.data() + pos;
        TDbfField f;
        // A name that fills all 11 bytes has no terminating zero; strnlen stops there.
        f.Name.assign(reinterpret_cast<const char*>(d), strnlen(reinterpret_cast<const char*>(d), 11));
        f.Type = char(d[11]);
        f.Length = d[16];
        f.Decimals = d[17];
        switch (f.Type) {
        case 'C':
            // Decimals serves as the high byte of the length: 44 and 1 give 300. It is then
            // cleared, as it no longer means decimal places.
            f.Length += 256 * f.Decimals;   // Clipper's long character fields
            f.Decimals = 0;
            break;
        case 'N':
            // Besides the decimals there must be room for the point and one digit: two decimals
            // need a length of at least 4.
            if (f.Decimals > 0 && f.Decimals + 2 > f.Length)
                fail();
            break;
        case 'D':
            if (f.Length != 8)
                fail();
            break;
        case 'L':
            if (f.Length != 1)
                fail();
            break;
        case 'M':
            if (f.Length != 10)
                fail();
            break;
        default:
            fail();
        }
        if (f.Length <= 0)
            fail();
        f.Offset = offset;
        offset += f.Length;
        fields.push_back(std::move(f));
        pos += 32;
    }
    // The flag and the fields must fill the record exactly: fields of 10 and 8 bytes need a record
    // length of 19. CellText relies on this when it copies a field out of a record.
    if (fields.empty() || offset != recordLength)
        fail();

    fd_ = std::move(file);
    readOnly_ = readOnly;
    fields_ = std::move(fields);
    headerLength_ = headerLength;
    recordLength_ = recordLength;
    headerCount_ = count;
    // Only whole records inside the file count: with a header of 97 bytes, records of 20 and a
    // size of 500, 20 fit, even if the header claims 50.
    const int64_t fit = (int64_t(st.st_size) - headerLength) / recordLength;
    rows_ = int(std::min<int64_t>({int64_t(count), fit, INT_MAX}));

    bool hasMemo = std::any_of(fields_.begin(), fields_.end(), [](const TDbfField& f) { return f.Type == 'M'; });
    if (hasMemo) {
        const std::string extension = ExtensionOf(fileName_);
        const bool upper = extension == ".DBF";
        const std::string base = WithoutExtension(fileName_);
        // File names may be case-sensitive, so the spelling that matches the table's extension is
        // tried first, then the other.
        const char* exts[] = {upper ? ".DBT" : ".dbt", upper ? ".dbt" : ".DBT"};
        for (const char* ext : exts) {
            memoFd_ = OpenTableFile(base + ext, O_RDONLY);
            if (memoFd_.Get() >= 0) {
                unreadableMemo_.clear();
                break;
            }
            // A missing memo file is not noted, one that exists but cannot be opened is. Either
            // way the table opens, and its memo cells stay empty.
            if (errno != ENOENT && unreadableMemo_.empty())
                unreadableMemo_ = base + ext;
        }
    }
}

// The pointer leads into buf_ and holds only until the next call that refills it, so callers copy
// what they need. Null means closed, out of range or unreadable.
const char* TDbfTable::Record(int record)
{
    if (fd_.Get() < 0 || record < 1 || record > rows_)
        return nullptr;
    if (record >= bufFirst_ && record < bufFirst_ + bufCount_)
        return buf_.data() + size_t(record - bufFirst_) * size_t(recordLength_);
    // As many whole records as fit into the buffer size, 40 at a length of 100, but at least one
    // for longer records. The batch starts at the requested record, which favours reading
    // forwards.
    int count = std::max(1, kBufferSize / recordLength_);
    count = std::min(count, rows_ - record + 1);
    buf_.resize(size_t(count) * size_t(recordLength_));
    const off_t at = off_t(headerLength_) + off_t(record - 1) * recordLength_;
    ssize_t got = ReadAt(fd_.Get(), buf_.data(), buf_.size(), at);
    bufFirst_ = record;
    // After a short read only complete records count. With 0 no record matches the buffer, so the
    // next call reads again.
    bufCount_ = got > 0 ? int(got / recordLength_) : 0;
    if (bufCount_ == 0)
        return nullptr;
    return buf_.data();
}

// A record that cannot be read counts as not deleted.
bool TDbfTable::IsDeleted(int record)
{
    const char* r = Record(record);
    return r && r[0] == '*';
}

std::string TDbfTable::MemoFirstLine(const std::string& blockField)
{
    std::string t = Trim(blockField);
    if (memoFd_.Get() < 0 || !AllDigits(t))
        return {};
    // Open admits only memo fields of length 10, so the number always fits.
    const int64_t block = std::stoll(t);
    if (block == 0)
        return {};
    std::string text;
    char chunk[kMemoBlock];
    // The block number times the block size is the start: block 3 begins at byte 1536. The text
    // runs on over the following blocks until a line break, the 0x1A end mark, the end of the file
    // or the size limit.
    for (off_t at = off_t(block) * kMemoBlock; int(text.size()) < kMemoShownMax; at += kMemoBlock) {
        ssize_t got = ReadAt(memoFd_.Get(), chunk, sizeof chunk, at);
        if (got <= 0)
            break;
        for (ssize_t i = 0; i < got; ++i) {
            char c = chunk[i];
            if (c == 0x1A || c == '\r' || c == '\n')
                return text;
            text += c;
        }
        if (got < kMemoBlock)
            break;
    }
    return text;
}

// Gives the text to show, in forms that EncodeCell takes back for the editable types. An invalid
// record or field gives empty text.
std::string TDbfTable::CellText(int record, int field)
{
    const char* r = Record(record);
    if (!r || field < 0 || field >= FieldCount())
        return {};
    const TDbfField& f = fields_[size_t(field)];
    std::string raw(r + f.Offset, size_t(f.Length));
    switch (f.Type) {
    case 'C': {
        std::string s = TrimRight(raw);
        return oem_ ? OemToAnsi(s) : s;
    }
    case 'N':
        return Trim(raw);
    case 'D':
        // "20240305" is shown as "05.03.2024". Only the digits are checked, so an impossible date
        // is still shown; anything else appears as stored.
        if (AllDigits(raw))
            return raw.substr(6, 2) + "." + raw.substr(4, 2) + "." + raw.substr(0, 4);
        return Trim(raw);
    case 'L':
        if (raw[0] == 'T' || raw[0] == 't' || raw[0] == 'Y' || raw[0] == 'y')
            return "T";
        if (raw[0] == 'F' || raw[0] == 'f' || raw[0] == 'N' || raw[0] == 'n')
            return "F";
        return {};
    case 'M': {
        std::string s = MemoFirstLine(raw);
        return oem_ ? OemToAnsi(s) : s;
    }
    }
    return {};
}

// Memo fields are excluded because their text lies in the memo file, which is opened for reading
// only.
bool TDbfTable::CanEdit(int field) const
{
    return fd_.Get() >= 0 && !readOnly_ && field >= 0 && field < FieldCount() && fields_[size_t(field)].Type != 'M';
}

// On success bytes is exactly as long as the field. SetCellText writes it unchanged, so a longer
// result would run into the next field.
bool TDbfTable::EncodeCell(int field, const std::string& text, std::string& bytes) const
{
    if (field < 0 || field >= FieldCount())
        return false;
    const TDbfField& f = fields_[size_t(field)];
    switch (f.Type) {
    case 'C': {
        std::string s = oem_ ? AnsiToOem(text) : text;
        // Measured after the conversion, since the converted bytes are what is stored; text that
        // is too long is refused, not cut.
        if (int(s.size()) > f.Length)
            return false;
        bytes = s + std::string(size_t(f.Length) - s.size(), ' ');
        return true;
    }
    case 'N':
        return EncodeNumber(text, f.Length, f.Decimals, bytes);
    case 'D':
        return EncodeDate(text, bytes);
    case 'L': {
        std::string t = Trim(text);
        if (t.size() > 1)
            return false;
        // Empty text is stored as "?", which CellText shows as empty again.
        char c = t.empty() ? '?' : char(std::toupper(static_cast<unsigned char>(t[0])));
        if (c == 'T' || c == 'Y')
            bytes = "T";
        else if (c == 'F' || c == 'N')
            bytes = "F";
        else if (c == '?')
            bytes = "?";
        else
            return false;
        return true;
    }
    }
    return false;
}

// Locks a single byte at kLockBase plus the record number; number 0 is the lock for appending. It
// tries at least once, then repeats until the timeout, calling OnLockWait after each pause.
bool TDbfTable::LockRecord(int record)
{
    if (fd_.Get() < 0 || readOnly_)
        return false;
    // The empty braces matter: F_OFD_SETLK requires l_pid to be 0.
    struct flock fl{};
    fl.l_type = F_WRLCK;
    fl.l_whence = SEEK_SET;
    fl.l_start = off_t(kLockBase + record);
    fl.l_len = 1;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(LockTimeoutMs);
    for (;;) {
        // The lock belongs to this opening of the file, not to the process, so a second table
        // object on the same file is kept out too.
        if (::fcntl(fd_.Get(), F_OFD_SETLK, &fl) == 0)
            return true;
        // These errors mean that another holder has the byte or a signal came in between; any
        // other would not pass by waiting.
        if (errno != EACCES && errno != EAGAIN && errno != EINTR)
            return false;
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(LockRetryMs));
        if (OnLockWait)
            OnLockWait();
    }
}

void TDbfTable::UnlockRecord(int record)
{
    if (fd_.Get() < 0)
        return;
    struct flock fl{};
    fl.l_type = F_UNLCK;
    fl.l_whence = SEEK_SET;
    fl.l_start = off_t(kLockBase + record);
    fl.l_len = 1;
    ::fcntl(fd_.Get(), F_OFD_SETLK, &fl);
}

TDbfEditResult TDbfTable::SetCellText(int record, int field, const std::string& text)
{
    if (!CanEdit(field))
        return erReadOnly;
    if (record < 1 || record > rows_)
        return erInvalid;
    std::string bytes;
    // Encoded before locking, so text that does not fit never takes a lock.
    if (!EncodeCell(field, text, bytes))
        return erInvalid;
    if (!LockRecord(record)) {
        bufCount_ = 0;   // show the record as it is on disk now
        return erLocked;
    }
    // Only the edited field's bytes go back, so what another program changed in the other
    // fields of the record survives.
    const TDbfField& f = fields_[size_t(field)];
    const off_t at = off_t(headerLength_) + off_t(record - 1) * recordLength_ + f.Offset;
    // The date is stamped only once the cell is written, and still under the record's lock.
    bool ok = WriteAt(fd_.Get(), bytes.data(), bytes.size(), at) && StampHeader(-1);
    UnlockRecord(record);
    bufCount_ = 0;
    return ok ? erOk : erWriteFailed;
}

// A negative count writes only the three date bytes. Otherwise the count follows in header bytes 4
// to 7, lowest first: 300 becomes 2C 01 00 00.
bool TDbfTable::StampHeader(int count)
{
    char head[7];
    TodayInHeader(head);
    if (count < 0)
        return WriteAt(fd_.Get(), head, 3, 1);
    for (int i = 0; i < 4; ++i)
        head[3 + i] = char((uint32_t(count) >> (8 * i)) & 0xFF);
    return WriteAt(fd_.Get(), head, 7, 1);
}

// Changes only the flag byte. The record keeps its place and contents, so passing false brings it
// back.
TDbfEditResult TDbfTable::SetDeleted(int record, bool deleted)
{
    if (fd_.Get() < 0 || readOnly_)
        return erReadOnly;
    if (record < 1 || record > rows_)
        return erInvalid;
    if (!LockRecord(record)) {
        bufCount_ = 0;
        return erLocked;
    }
    const char flag = deleted ? '*' : ' ';
    const off_t at = off_t(headerLength_) + off_t(record - 1) * recordLength_;
    const bool ok = WriteAt(fd_.Get(), &flag, 1, at) && StampHeader(-1);
    UnlockRecord(record);
    bufCount_ = 0;
    return ok ? erOk : erWriteFailed;
}

// record is the new number on success and 0 in every other case.
TDbfEditResult TDbfTable::AppendRecord(int& record)
{
    record = 0;
    if (fd_.Get() < 0 || readOnly_)
        return erReadOnly;
    // The header's lock keeps two programs from appending into the same place.
    if (!LockRecord(0))
        return erLocked;
    unsigned char count[4];
    struct stat st{};
    bool ok = ReadAt(fd_.Get(), reinterpret_cast<char*>(count), 4, 4) == 4 && ::fstat(fd_.Get(), &st) == 0;
    if (ok) {
        // Another program may have appended since we opened; a count the file cannot hold is
        // not believed.
        const int64_t fit = (int64_t(st.st_size) - headerLength_) / recordLength_;
        // The smaller of header count and fitting records wins: a count of 50 with room for 20
        // appends as 21, a count of 18 as 19.
        const int64_t next = std::min<int64_t>(U32(count), std::max<int64_t>(fit, 0)) + 1;
        ok = next <= INT_MAX;
        if (ok) {
            // All spaces make an undeleted record with blank fields. The end mark behind it lies
            // where the next append puts its first byte.
            std::string bytes(size_t(recordLength_), ' ');
            bytes += '\x1A';
            const off_t at = off_t(headerLength_) + off_t(next - 1) * recordLength_;
            // The record goes first and the count second, so a failed write leaves the old count
            // in the header.
            ok = WriteAt(fd_.Get(), bytes.data(), bytes.size(), at) && StampHeader(int(next));
            if (ok) {
                record = int(next);
                // This can grow by more than one, as records that other programs appended since
                // Open become visible too.
                rows_ = headerCount_ = record;
            }
        }
    }
    UnlockRecord(0);
    bufCount_ = 0;
    return ok ? erOk : erWriteFailed;
}
