// Thumbnails: libjpeg decoding and compression, and the threaded cache.
#include "components/ShellThumbnails.h"
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QPainter>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <jpeglib.h>

namespace ShellThumbnails {

namespace {

// What one picture may cost before it is shown: a file is read whole into memory, and decoding
// holds the picture at its decoded size, and for a JPEG of several scans every coefficient of
// it at full size. Two workers may each hold this much.
constexpr qint64 kMaxFileBytes = qint64(64) << 20;
// At 4 bytes a pixel this is about 25 million pixels: 5000x5000 costs 100,015,000 bytes with its
// row and just fits under 100,663,296.
constexpr uint64_t kDecodeBudget = uint64_t(96) << 20;

// libjpeg's own error handler ends the process; ours jumps back to the caller instead.
struct ErrorManager {
    // Must stay the first member: libjpeg only knows a pointer to base, and ErrorExit casts that
    // pointer back to the whole ErrorManager.
    jpeg_error_mgr base;
    std::jmp_buf jump;
};

// libjpeg requires that this handler does not return. It lands at whichever setjmp last filled
// jump, so a function must arm that before it calls into libjpeg.
void ErrorExit(j_common_ptr info) { std::longjmp(reinterpret_cast<ErrorManager*>(info->err)->jump, 1); }
void NoMessage(j_common_ptr) {}

void InstallErrors(ErrorManager& err, jpeg_common_struct& info)
{
    // jpeg_std_error fills in every handler, so the two replacements have to come after it.
    info.err = jpeg_std_error(&err.base);
    err.base.error_exit = ErrorExit;
    err.base.output_message = NoMessage;
}

// Doubles the denominator while both sides still cover maxSize, up to 8. For maxSize 96, 4000x3000
// gives 8 (500x375), while 300x200 stops at 2 (150x100), because 4 would leave 75x50. Fit does the
// remaining reduction.
int ScaleDenominator(unsigned width, unsigned height, int maxSize)
{
    int denom = 1;
    while (denom < 8 && width / static_cast<unsigned>(denom * 2) >= static_cast<unsigned>(maxSize) &&
           height / static_cast<unsigned>(denom * 2) >= static_cast<unsigned>(maxSize))
        denom *= 2;
    return denom;
}

// The bytes decoding would hold at the output size chosen: the picture, a row, and for a JPEG of
// several scans (progressive ones) the coefficient buffer libjpeg keeps of the whole image.
uint64_t DecodeCost(jpeg_decompress_struct& info)
{
    // Widened to 64 bits before multiplying, so that large header dimensions cannot wrap around
    // and slip under the budget.
    uint64_t bytes = uint64_t(info.output_width) * info.output_height * 4 +
                     uint64_t(info.output_width) * static_cast<unsigned>(info.output_components);
    // Output scaling does not shrink this part. A progressive 8000x6000 picture with halved chroma
    // has 750,000 + 2 * 187,500 blocks of 128 bytes, 144,000,000 in all, and is refused however
    // small its thumbnail.
    if (jpeg_has_multiple_scans(&info))
        for (int c = 0; c < info.num_components; ++c) {
            const jpeg_component_info& comp = info.comp_info[c];
            // libjpeg pads each component to whole multiples of its sampling factor: 375 blocks at
            // factor 2 count as 376.
            const auto roundUp = [](uint64_t n, int to) { return (n + uint64_t(to) - 1) / uint64_t(to) * uint64_t(to); };
            bytes += roundUp(comp.width_in_blocks, comp.h_samp_factor) * roundUp(comp.height_in_blocks, comp.v_samp_factor) *
                     sizeof(JBLOCK);
        }
    return bytes;
}

// Decodes into image; no object with a destructor lives across the jump, so longjmp is safe.
bool DecodeInto(const unsigned char* data, unsigned long size, int maxSize, QImage& image)
{
    jpeg_decompress_struct info;
    ErrorManager err;
    InstallErrors(err, *reinterpret_cast<jpeg_common_struct*>(&info));
    // Every failure up to the allocation of row ends here, including the refusals below that jump
    // by hand, so the decompressor is released in one place.
    if (setjmp(err.jump)) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, data, size);
    jpeg_read_header(&info, TRUE);
    // libjpeg turns YCCK into CMYK but neither of them into RGB, so these are taken as four
    // components and converted in the pixel loop.
    const bool cmyk = info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK;
    info.out_color_space = cmyk ? JCS_CMYK : JCS_RGB;
    // Zero means full size, which is how Decompress asks for a stored thumbnail.
    if (maxSize > 0) {
        info.scale_num = 1;
        info.scale_denom = static_cast<unsigned>(ScaleDenominator(info.image_width, info.image_height, maxSize));
    }
    info.dct_method = JDCT_ISLOW;
    // Refused by what its header says, before anything of its size is allocated.
    jpeg_calc_output_dimensions(&info);
    // The cost rests on the output dimensions just calculated, which in turn depend on the colour
    // space and scale; those must be set before this point.
    if (DecodeCost(info) > kDecodeBudget)
        std::longjmp(err.jump, 1);
    jpeg_start_decompress(&info);
    // The pixel loop reads at least three bytes per pixel, so fewer components cannot be accepted.
    if (info.output_width > 32768 || info.output_height > 32768 || info.output_components < 3)
        std::longjmp(err.jump, 1);
    image = QImage(static_cast<int>(info.output_width), static_cast<int>(info.output_height), QImage::Format_RGB32);
    if (image.isNull())
        std::longjmp(err.jump, 1);
    const int components = info.output_components;
    unsigned char* row = static_cast<unsigned char*>(std::malloc(info.output_width * static_cast<unsigned>(components)));
    if (!row)
        std::longjmp(err.jump, 1);
    const bool inverted = info.saw_Adobe_marker;
    while (info.output_scanline < info.output_height) {
        // Taken before the read, because jpeg_read_scanlines advances output_scanline.
        const int y = static_cast<int>(info.output_scanline);
        JSAMPROW rows[1] = {row};
        // Armed again now that row exists: an error while reading a scanline must free it too,
        // which the first landing point does not do.
        if (setjmp(err.jump)) {
            std::free(row);
            jpeg_destroy_decompress(&info);
            return false;
        }
        jpeg_read_scanlines(&info, rows, 1);
        auto* out = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (unsigned x = 0; x < info.output_width; ++x) {
            const unsigned char* p = row + x * static_cast<unsigned>(components);
            if (cmyk) {
                // Adobe writes CMYK inverted; 255 then means no ink.
                const int c = inverted ? p[0] : 255 - p[0], m = inverted ? p[1] : 255 - p[1],
                          ye = inverted ? p[2] : 255 - p[2], k = inverted ? p[3] : 255 - p[3];
                // Here c, m, ye and k hold the light left, not the ink: all 255 gives white, and c
                // = k = 128 gives a red of 128 * 128 / 255 = 64.
                out[x] = qRgb(c * k / 255, m * k / 255, ye * k / 255);
            } else {
                out[x] = qRgb(p[0], p[1], p[2]);
            }
        }
    }
    std::free(row);
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return true;
}

// Compresses rgb (width*height*3 bytes); the output buffer comes from libjpeg's malloc.
bool CompressInto(const unsigned char* rgb, int width, int height, int quality, unsigned char*& out,
                  unsigned long& outSize)
{
    jpeg_compress_struct info;
    ErrorManager err;
    InstallErrors(err, *reinterpret_cast<jpeg_common_struct*>(&info));
    if (setjmp(err.jump)) {
        jpeg_destroy_compress(&info);
        return false;
    }
    jpeg_create_compress(&info);
    // out must be null on entry, which makes libjpeg allocate and grow the buffer itself. The
    // final address and length are stored through these two pointers, and the caller frees the
    // buffer.
    jpeg_mem_dest(&info, &out, &outSize);
    info.image_width = static_cast<JDIMENSION>(width);
    info.image_height = static_cast<JDIMENSION>(height);
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    // The defaults are derived from in_color_space, so that is set first; the quality comes after,
    // since the defaults would overwrite its tables.
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, quality, TRUE);
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height) {
        JSAMPROW row[1] = {const_cast<unsigned char*>(rgb + static_cast<size_t>(info.next_scanline) * width * 3)};
        jpeg_write_scanlines(&info, row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    return true;
}

// Only ever shrinks: 500x375 at 96 becomes 96x72, while 40x30 comes back unchanged.
QImage Fit(const QImage& image, int maxSize)
{
    if (image.isNull() || (image.width() <= maxSize && image.height() <= maxSize))
        return image;
    return image.scaled(maxSize, maxSize, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

bool IsJpegName(const QString& suffix) { return suffix == "jpg" || suffix == "jpeg" || suffix == "jpe" || suffix == "jfif"; }

} // namespace

QImage DecodeJpeg(const std::string& fileName, int maxSize)
{
    QFile file(QFile::decodeName(QByteArray::fromStdString(fileName)));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const qint64 size = file.size();
    if (size <= 0 || size > kMaxFileBytes)
        return {};
    // Reads no more than the size checked above, even if the file has grown since; if it has
    // shrunk, the decoder gets the shorter length.
    const QByteArray data = file.read(size);
    QImage image;
    if (data.isEmpty() ||
        !DecodeInto(reinterpret_cast<const unsigned char*>(data.constData()), static_cast<unsigned long>(data.size()),
                    maxSize, image))
        return {};
    return Fit(image, maxSize);
}

bool IsPicture(const std::string& fileName)
{
    // Judged by name alone, without opening the file. JPEG names count even if Qt lists no such
    // format, since they are decoded through libjpeg.
    static const QList<QByteArray> formats = QImageReader::supportedImageFormats();
    const QString suffix = QFileInfo(QFile::decodeName(QByteArray::fromStdString(fileName))).suffix().toLower();
    return !suffix.isEmpty() && (IsJpegName(suffix) || formats.contains(suffix.toLatin1()));
}

QImage MakeThumbnail(const std::string& fileName, int maxSize)
{
    const QString name = QFile::decodeName(QByteArray::fromStdString(fileName));
    if (IsJpegName(QFileInfo(name).suffix().toLower()))
        return DecodeJpeg(fileName, maxSize);
    if (QFileInfo(name).size() > kMaxFileBytes)
        return {};
    QImageReader reader(name);
    // The limit is given in megabytes, so the shift turns the byte budget back into 96.
    reader.setAllocationLimit(static_cast<int>(kDecodeBudget >> 20));
    // The size comes without decoding the picture. Where the format cannot tell it, the picture is
    // read at full size within the limit and Fit shrinks it.
    const QSize size = reader.size();
    if (size.isValid() && (size.width() > maxSize || size.height() > maxSize))
        reader.setScaledSize(size.scaled(maxSize, maxSize, Qt::KeepAspectRatio));
    return Fit(reader.read(), maxSize);
}

std::string Compress(const QImage& image, int quality)
{
    if (image.isNull())
        return {};
    QImage rgb(image.size(), QImage::Format_RGB888);
    rgb.fill(Qt::white);
    {
        QPainter p(&rgb);
        p.drawImage(0, 0, image);
    }
    // QImage pads each row to a multiple of four bytes: 97 pixels take 291 bytes but occupy 292.
    // CompressInto expects rows without gaps, so they are copied one by one.
    std::string packed;
    packed.reserve(static_cast<size_t>(rgb.width()) * rgb.height() * 3);
    for (int y = 0; y < rgb.height(); ++y)
        packed.append(reinterpret_cast<const char*>(rgb.constScanLine(y)), static_cast<size_t>(rgb.width()) * 3);
    unsigned char* out = nullptr;
    unsigned long outSize = 0;
    std::string result;
    if (CompressInto(reinterpret_cast<const unsigned char*>(packed.data()), rgb.width(), rgb.height(), quality, out,
                     outSize))
        result.assign(reinterpret_cast<const char*>(out), outSize);
    std::free(out);
    return result;
}

QImage Decompress(const std::string& jpeg)
{
    QImage image;
    if (jpeg.empty() ||
        !DecodeInto(reinterpret_cast<const unsigned char*>(jpeg.data()), static_cast<unsigned long>(jpeg.size()), 0, image))
        return {};
    return image;
}

} // namespace ShellThumbnails

namespace {

// Modification time and size are part of the key, so a changed file misses its old entries and is
// made again. Empty for anything that is not an existing regular file.
QString KeyOf(const std::string& fileName)
{
    const QFileInfo info(QFile::decodeName(QByteArray::fromStdString(fileName)));
    if (!info.isFile())
        return {};
    return info.absoluteFilePath() + '\n' + QString::number(info.lastModified().toMSecsSinceEpoch()) + '\n' +
           QString::number(info.size());
}

} // namespace

// compressed_ is limited by bytes (32 MiB), decoded_ by number, since its entries are inserted at
// the default cost of 1.
TShellThumbnailCache::TShellThumbnailCache(int size, QObject* parent)
    : QObject(parent), size_(size), compressed_(32 << 20), decoded_(400)
{
    pool_.setMaxThreadCount(2);
}

TShellThumbnailCache::~TShellThumbnailCache()
{
    // Queued jobs are dropped first, then the running ones are waited for, because they still use
    // this to post their result.
    pool_.clear();
    pool_.waitForDone();
}

void TShellThumbnailCache::Clear()
{
    // A running job is not stopped; with pending_ emptied, Done discards its result, unless the
    // same key has been asked for again meanwhile.
    pool_.clear();
    compressed_.clear();
    decoded_.clear();
    failed_.clear();
    pending_.clear();
}

QImage TShellThumbnailCache::Thumbnail(const std::string& fileName)
{
    const QString key = KeyOf(fileName);
    // A failed picture is not tried again until its file changes or Clear is called.
    if (key.isEmpty() || failed_.contains(key))
        return {};
    if (const QImage* image = decoded_.object(key))
        return *image;
    if (const std::string* jpeg = compressed_.object(key)) {
        QImage image = ShellThumbnails::Decompress(*jpeg);
        decoded_.insert(key, new QImage(image));
        return image;
    }
    // A view may ask for the same picture at each repaint; pending_ keeps that to one job per key.
    if (!pending_.contains(key)) {
        pending_.insert(key);
        const int size = size_;
        pool_.start([this, key, fileName, size] {
            // Nothing thrown may leave the worker: a picture that cannot be made shows its file's icon.
            std::string jpeg;
            try {
                jpeg = ShellThumbnails::Compress(ShellThumbnails::MakeThumbnail(fileName, size));
            } catch (...) {
                jpeg.clear();
            }
            // Queued, so Done runs in this object's own thread and the caches and sets need no
            // lock; the worker touches only its copies.
            QMetaObject::invokeMethod(this, [this, key, fileName, jpeg] { Done(key, fileName, jpeg); }, Qt::QueuedConnection);
        });
    }
    return {};
}

std::string TShellThumbnailCache::Compressed(const std::string& fileName) const
{
    const std::string* jpeg = compressed_.object(KeyOf(fileName));
    return jpeg ? *jpeg : std::string();
}

void TShellThumbnailCache::Done(const QString& key, const std::string& fileName, const std::string& jpeg)
{
    if (!pending_.remove(key))
        return; // cleared meanwhile
    // An empty result is the worker's sign of failure.
    if (jpeg.empty())
        failed_.insert(key);
    else
        compressed_.insert(key, new std::string(jpeg), static_cast<qsizetype>(jpeg.size()));
    // Called after failures too, and only once the result is stored, so the handler may call
    // Thumbnail straight away.
    if (OnReady)
        OnReady(fileName);
}
