// Thumbnails of the shell file list: made on a thread pool of their own, JPEG pictures decoded
// through libjpeg (scaled while decoding), every thumbnail kept libjpeg-compressed in memory.
// File names are bytes (std::string).
#pragma once
#include <QCache>
#include <QHash>
#include <QImage>
#include <QObject>
#include <QSet>
#include <QThreadPool>
#include <functional>
#include <string>

namespace ShellThumbnails {

// A JPEG file decoded through libjpeg at the smallest of its DCT scales that still covers
// maxSize, then scaled to fit maxSize. Null for a file libjpeg cannot read, for a file over
// 64 MiB (left unread) and for one whose header promises a decoding of more than 96 MiB.
QImage DecodeJpeg(const std::string& fileName, int maxSize);
// Any picture Qt reads, fitted into maxSize, under the same bounds; JPEG files go through
// DecodeJpeg.
QImage MakeThumbnail(const std::string& fileName, int maxSize);
// In-memory JPEG through libjpeg; an image with transparency is laid on white first.
std::string Compress(const QImage& image, int quality = 85);
QImage Decompress(const std::string& jpeg);
// Whether the name's extension is one of the pictures a thumbnail is made of.
bool IsPicture(const std::string& fileName);

} // namespace ShellThumbnails

// Thumbnails by file name, for the user-interface thread: Thumbnail answers at once with what
// is ready and otherwise queues the work; OnReady tells when a queued one is done.
class TShellThumbnailCache : public QObject {
public:
    explicit TShellThumbnailCache(int size = 96, QObject* parent = nullptr);
    ~TShellThumbnailCache() override;

    int Size() const { return size_; }
    // Null until ready (also for a file that gives none); a changed file is made again.
    QImage Thumbnail(const std::string& fileName);
    // The compressed form kept for fileName, empty when none.
    std::string Compressed(const std::string& fileName) const;
    void Clear();

    std::function<void(const std::string& fileName)> OnReady;

private:
    void Done(const QString& key, const std::string& fileName, const std::string& jpeg);

    int size_;
    QSet<QString> pending_;
    QCache<QString, std::string> compressed_; // by name and modification, cost in bytes
    QCache<QString, QImage> decoded_;         // the ones painted lately
    QSet<QString> failed_;
    QThreadPool pool_;
};
