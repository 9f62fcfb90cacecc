// The buffered writer of a line list's file.
#include "editor/TxEditTextBuffer.h"
#include "editor/TxEditTextBufferParts.h"
#include <cstring>

using namespace text_buffer;

// Collects written text in a buffer and hands it to the file in chunks, passed through the encoder
// when one is given. Writes reserve room first, which flushes a buffer too full for them. The last
// bytes reach the file only through a final Flush, as this destructor does none.
TTxEditFiler::TTxEditFiler(TAtomicFile& file, TLineEndingFormat format, const TTxFileEncoder* encode)
    : buffer_(16384), format_(format), file_(file), encode_(encode)
{
}

TTxEditFiler::~TTxEditFiler() = default;

void TTxEditFiler::Flush()
{
    if (bufferPos_ > 0 && encode_) {
        encoded_.clear();
        (*encode_)(std::string_view(buffer_.data(), bufferPos_), encoded_);
        file_.Write(encoded_);
    } else if (bufferPos_ > 0) {
        file_.Write(buffer_.data(), bufferPos_);
    }
    bufferPos_ = 0;
}

void TTxEditFileWriter::Reserve(std::size_t n)
{
    if (bufferPos_ + n <= buffer_.size())
        return;
    // Flushing first keeps each piece whole in one chunk for the encoder. With 16000 bytes
    // pending, 500 more flush; 20000 also grow the buffer.
    Flush();
    if (n > buffer_.size())
        buffer_.resize(n);
}

void TTxEditFileWriter::Write(std::string_view s)
{
    Reserve(s.size());
    std::memcpy(buffer_.data() + bufferPos_, s.data(), s.size());
    bufferPos_ += s.size();
}

void TTxEditFileWriter::WriteLine(std::string_view s)
{
    WriteLine(s, std::string_view(Terminator(format_), TerminatorLength(format_)));
}

void TTxEditFileWriter::WriteLine(std::string_view s, std::string_view terminator)
{
    Reserve(s.size() + terminator.size());
    std::memcpy(buffer_.data() + bufferPos_, s.data(), s.size());
    std::memcpy(buffer_.data() + bufferPos_ + s.size(), terminator.data(), terminator.size());
    bufferPos_ += s.size() + terminator.size();
}
