// The line list's files and streams, and the breaks its lines end with.
#include "editor/TxEditTextBuffer.h"
#include "editor/TxEditTextBufferParts.h"
#include "platform/FdCloser.h"
#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstddef>
#include <fcntl.h>
#include <istream>
#include <new>
#include <ostream>
#include <sys/stat.h>
#include <unistd.h>

using namespace text_buffer;

namespace {

// Counts and positions are 32-bit; a larger file would overflow them.
constexpr long long kMaxFileSize = INT_MAX;
// A decoded file is read in pieces of this size, each decoded at once.
constexpr std::size_t kReadPiece = std::size_t{1} << 18;

// An empty name stands for a stream, which is what LoadFromStream passes on. A file name comes
// back already in quotes, so the messages put it in with a bare %s.
std::string LoadName(const std::string& fileName)
{
    return fileName.empty() ? std::string("Datenstrom") : "\"" + fileName + "\"";
}

// Pipes, sockets and devices would block the load or never end, a folder holds no text.
void RequireRegularFile(const struct stat& st, const std::string& fileName)
{
    // Tested first so that a folder gets its own message; the test below would refuse it too, with
    // the general one.
    if (S_ISDIR(st.st_mode))
        throw EFileError(Format("\"%s\" ist ein Ordner und keine Datei", fileName.c_str()));
    if (!S_ISREG(st.st_mode))
        throw EFileError(Format("\"%s\" ist keine reguläre Datei und kann nicht geladen werden", fileName.c_str()));
}

} // namespace

// The null decoder, with no progress callback either, makes LoadBytes fetch the file in one piece
// and take its bytes as they are.
void TTxEditStringList::LoadFromFile(const std::string& fileName) { LoadFromFile(fileName, nullptr); }

void TTxEditStringList::LoadFromFile(const std::string& fileName, const TTxFileDecoder& decode,
                                     const TTxLoadProgress& progress)
{
    const std::string cantOpen = Format("Datei \"%s\" kann nicht geöffnet werden", fileName.c_str());
    // Checked before opening, so that not even the open touches a device; links are followed.
    struct stat st;
    if (stat(fileName.c_str(), &st) != 0)
        throw EFileError(cantOpen);
    RequireRegularFile(st, fileName);
    // Not blocking, and checked again: the name may have been replaced in between.
    const int fd = open(fileName.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        throw EFileError(cantOpen);
    const TFdCloser closer(fd);
    if (fstat(fd, &st) != 0)
        throw EFileError(Format("Fehler beim Lesen von %s", LoadName(fileName).c_str()));
    RequireRegularFile(st, fileName);
    // Delivers exactly n bytes or fails: read may return fewer than asked, so it goes on behind
    // what has arrived. An end of file before n bytes, as when the file shrank after fstat, counts
    // as a failed read.
    LoadBytes(static_cast<long long>(st.st_size), fileName, [fd](char* p, std::size_t n) {
        while (n > 0) {
            const ssize_t got = read(fd, p, n);
            // A signal interrupted the read before any byte came, so the same request is made
            // again.
            if (got < 0 && errno == EINTR)
                continue;
            if (got <= 0)
                return false;
            p += got;
            n -= static_cast<std::size_t>(got);
        }
        return true;
    }, decode, progress);
}

void TTxEditStringList::LoadFromStream(std::istream& stream) { LoadStream(stream, std::string()); }

// The size is found by seeking to the end, so the stream must be seekable, and it is loaded from
// its beginning wherever it stood before. tellg gives -1 on a failed stream, which is refused
// here.
void TTxEditStringList::LoadStream(std::istream& stream, const std::string& name)
{
    stream.seekg(0, std::ios::end);
    const long long size = static_cast<long long>(stream.tellg());
    if (size < 0 || !stream.seekg(0, std::ios::beg))
        throw EFileError(Format("Fehler beim Lesen von %s", LoadName(name).c_str()));
    LoadBytes(size, name, [&stream](char* p, std::size_t n) {
        stream.read(p, static_cast<std::streamsize>(n));
        // A read that meets the end early sets eof and fail but not bad, so the count has to be
        // compared as well.
        return !stream.bad() && stream.gcount() == static_cast<std::streamsize>(n);
    });
}

// Whatever can fail while reading, decoding or cancelling works on a new block, before Clear
// touches the old lines. The format is set last, from the breaks that ReadLines saw.
void TTxEditStringList::LoadBytes(long long size, const std::string& name,
                                  const std::function<bool(char*, std::size_t)>& readAll,
                                  const TTxFileDecoder& decode, const TTxLoadProgress& progress)
{
    if (size > kMaxFileSize)
        throw EFileError(Format("%s ist zu groß (%lld Bytes): es können nur Dateien bis 2 GiB geladen werden",
                                LoadName(name).c_str(), size));
    bool sawCr = false, sawLf = false;
    Updating(*this, [&] {
        // One read of the whole file; the lines point into this block.
        TTxTextBlock block;
        try {
            block = NewBlock(static_cast<std::size_t>(size));
        } catch (const std::bad_alloc&) {
            throw EFileError(Format("Nicht genug Speicher, um %s zu laden", LoadName(name).c_str()));
        }
        // A decoded file is read in pieces, each decoded while it is still in the cache and
        // the next read where the decoder wants it: the bytes come from memory once. Between
        // pieces the caller hears how far the load is.
        const std::size_t total = static_cast<std::size_t>(size);
        std::size_t done = 0;
        std::size_t at = 0;
        // Runs once even for an empty file: a piece of 0 bytes is read, progress hears 0 of 0, and
        // the decoder still gets its complete call below.
        do {
            // With a decoder or a progress callback a file of 600000 bytes arrives as 262144,
            // 262144 and 75712 bytes; with neither it is one piece.
            const std::size_t piece = decode || progress ? std::min(kReadPiece, total - done) : total;
            if (!readAll(block.get() + at, piece))
                throw EFileError(Format("Fehler beim Lesen von %s", LoadName(name).c_str()));
            done += piece;
            at += piece;
            // The last piece is left out here because the complete call after the loop decodes it.
            // As the decoded bytes are not longer than the raw ones, at stays at or below done,
            // and the next piece fits into the block.
            if (decode && done < total)
                at = decode(block.get(), at, false);
            if (progress && !progress(done, total))
                throw ETxLoadCancelled(Format("Das Laden von %s wurde abgebrochen", LoadName(name).c_str()));
        } while (done < total);
        // The cut to total keeps ReadLines inside the block whatever length the decoder returns.
        const std::size_t used = decode ? std::min(decode(block.get(), at, true), total) : total;
        // The old lines go only now that the new bytes are complete; an exception further up skips
        // this and leaves them in place.
        Clear();
        ReadLines(std::move(block), used, sawCr, sawLf, true);
    });
    // A CR LF break sets both flags. So "a\nb" gives lefLf and "a\rb" gives lefCr, while CR LF, a
    // mixture or a text without any break gives lefCrLf.
    if (sawCr && !sawLf)
        format_ = lefCr;
    else if (sawLf && !sawCr)
        format_ = lefLf;
    else
        format_ = lefCrLf;
}

// A line's own break takes precedence over the format, so the own breaks must be dropped or lines
// of a mixed file would keep theirs.
void TTxEditStringList::SetLineEndingFormat(TLineEndingFormat value)
{
    format_ = value;
    lines_.ClearEnds();
}

TTxLineEnd TTxEditStringList::LineEnd(int index) const
{
    if (index < 0 || index >= lines_.Size())
        return leFormat;
    return lines_.End(index);
}

namespace {
TTxLineEnd EndOfFormat(TLineEndingFormat f) { return f == lefCrLf ? leCrLf : (f == lefLf ? leLf : leCr); }
} // namespace

// Storing the format's own break as leFormat keeps a uniform list free of the byte per slot: under
// lefLf, leLf is stored as leFormat and allocates nothing, while leCr is stored as itself.
void TTxEditStringList::SetLineEnd(int index, TTxLineEnd end)
{
    if (index < 0 || index >= lines_.Size())
        return;
    lines_.SetEnd(index, end == EndOfFormat(format_) ? leFormat : end);
}

std::string_view TTxEditStringList::LineBreak(int index) const
{
    switch (LineEnd(index)) {
    case leCrLf: return "\r\n";
    case leLf: return "\n";
    case leCr: return "\r";
    case leFormat: break;
    }
    return std::string_view(Terminator(format_), TerminatorLength(format_));
}

// Line index + 1 must already exist, since SetLineEnd ignores an index outside the list.
void TTxEditStringList::SplitLineEnd(int index)
{
    if (!lines_.HasEnds())
        return;
    // Copied before the first part is reset; the other way round the line's own break would be
    // lost.
    SetLineEnd(index + 1, LineEnd(index));
    SetLineEnd(index, leFormat);
}

// Has to run while line last is still in the list: once it is removed, LineEnd would give another
// line's break or leFormat.
void TTxEditStringList::JoinLineEnd(int index, int last)
{
    if (lines_.HasEnds() && last != index)
        SetLineEnd(index, LineEnd(last));
}

// A single CR would be ambiguous: a CR line followed by an empty LF line would record as "\r\n",
// one break, whereas "\r\r\n" still reads as two. leFormat gives CR LF even when the format is LF
// or CR.
std::string_view TTxEditStringList::RecordedBreak(int index) const
{
    switch (LineEnd(index)) {
    case leLf: return "\n";
    case leCr: return "\r\r";
    default: return "\r\n";
    }
}

void TTxEditStringList::SaveToStream(std::ostream& stream) const
{
    // Join puts one separator between all lines, so a mixed text is put together here with each
    // line's own break.
    if (lines_.HasEnds()) {
        std::string bytes;
        for (int i = 0; i < lines_.Size(); ++i) {
            bytes += TextOf(i);
            if (i < lines_.Size() - 1)
                bytes += LineBreak(i);
        }
        if (!stream.write(bytes.data(), static_cast<std::streamsize>(bytes.size())))
            throw EFileError("Fehler beim Schreiben in den Datenstrom");
        return;
    }
    const std::string bytes = Join(std::string_view(Terminator(format_), TerminatorLength(format_)));
    if (!stream.write(bytes.data(), static_cast<std::streamsize>(bytes.size())))
        throw EFileError("Fehler beim Schreiben in den Datenstrom");
}

void TTxEditStringList::SaveToFile(const std::string& fileName) const { SaveToFile(fileName, nullptr, {}); }

// An exception before Commit leaves the target unreplaced. Lines go out through the writer's
// buffer, one at a time, so the text is not joined in memory first.
void TTxEditStringList::SaveToFile(const std::string& fileName, const TTxFileEncoder& encode,
                                   std::string_view head) const
{
    TAtomicFile file(fileName);
    // Goes straight to the file, ahead of the buffered lines and past the encoder, so head must
    // already be in the file's form.
    file.Write(head);
    {
        TTxEditFileWriter writer(file, format_, encode ? &encode : nullptr);
        const bool ownEnds = lines_.HasEnds();
        for (int i = 0; i < lines_.Size(); ++i) {
            std::string_view text = TextOf(i);
            // The last line gets no break. A text "a\n" is held as "a" and an empty line, so its
            // break is written after "a" and the file ends as it did.
            if (i == lines_.Size() - 1)
                writer.Write(text);
            else if (ownEnds)
                writer.WriteLine(text, LineBreak(i));
            else
                writer.WriteLine(text);
        }
        // Must come before Commit, or the bytes still in the buffer would be missing from the
        // file; a failed write raises here and Commit is not reached.
        writer.Flush();
    }
    file.Commit();
}
