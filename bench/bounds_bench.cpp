// Figures for received files that claim more than they hold, one case per run so that the peak
// memory is the case's own (Release build; the files are sparse, so they take no disk):
//   bounds_bench table RECORDS BYTES   a dBase table whose header claims RECORDS records of 2 bytes
//                                      on a file of BYTES, opened in a shown dBase tab, then
//                                      Ctrl+End: seconds to the first paint and to the end, the
//                                      record shown last, peak memory (VmHWM)
//   bounds_bench picture KIND          a thumbnail of 96 pixels made of a crafted picture: claims (a
//                                      progressive JPEG of 16000x16000 in a few hundred bytes),
//                                      baseline (the same claim in one scan), sparse (a JPEG of
//                                      40 GB, sparse): seconds, the thumbnail's size, peak memory
//   bounds_bench download MIB          a body of MIB MiB in chunks of one byte from a server in a
//                                      child process: seconds, bytes, peak memory
// Each prints one line of key=value pairs.
#include "app/dbase/vy_dbase.h"
#include "app/documents/vy_url.h"
#include "components/ShellThumbnails.h"

#include <QApplication>
#include <algorithm>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QBuffer>
#include <QImageWriter>
#include <QKeyEvent>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <unistd.h>

namespace {

// The process's peak resident memory, as /proc reports it.
long PeakMiB()
{
    FILE* f = std::fopen("/proc/self/status", "r");
    long kib = -1;
    char line[256];
    while (f && std::fgets(line, sizeof line, f))
        if (std::strncmp(line, "VmHWM:", 6) == 0)
            kib = std::atol(line + 6);
    if (f)
        std::fclose(f);
    return kib / 1024;
}

// A new file in a scratch folder of this run beginning with head, sized to bytes (when more)
// without writing them.
std::string SparseFile(const char* name, const std::string& head, long long bytes)
{
    bytes = std::max(bytes, static_cast<long long>(head.size()));
    const std::string file = "/tmp/bounds-bench-" + std::to_string(getpid()) + "-" + name;
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0 || ::pwrite(fd, head.data(), head.size(), 0) != ssize_t(head.size()) || ::ftruncate(fd, bytes) != 0) {
        std::perror(file.c_str());
        std::exit(1);
    }
    ::close(fd);
    return file;
}

void PaintNow(QWidget& w)
{
    QCoreApplication::processEvents();
    w.repaint();
    QCoreApplication::processEvents();
}

int Table(long long claimed, long long bytes)
{
    // One character field of one byte: records of 2 bytes with the deletion flag.
    std::string head(65, '\0');
    head[0] = 0x03;
    for (int i = 0; i < 4; ++i)
        head[size_t(4 + i)] = char((static_cast<unsigned long long>(claimed) >> (8 * i)) & 0xFF);
    head[8] = 65;
    head[10] = 2;
    std::memcpy(&head[32], "F", 1);
    head[32 + 11] = 'C';
    head[32 + 16] = 1;
    head[64] = 0x0D;
    const std::string file = SparseFile("huge.dbf", head, bytes);
    const long before = PeakMiB();

    QElapsedTimer t;
    t.start();
    TdBaseTabSheet tab;
    int warnings = 0;
    tab.OnOpenWarning = [&](const QString&) { ++warnings; };
    tab.OnOpenFailed = [&](const QString&) {};
    tab.resize(900, 700);
    const bool opened = tab.OpenTable(file);
    tab.show();
    PaintNow(tab);
    const double openS = t.elapsed() / 1000.0;

    TDbfGrid* grid = tab.Frame()->grTable;
    grid->setFocus();
    grid->setCurrentIndex(grid->model()->index(0, 0));
    t.restart();
    QKeyEvent end(QEvent::KeyPress, Qt::Key_End, Qt::ControlModifier);
    QCoreApplication::sendEvent(grid, &end);
    PaintNow(tab);
    const double endS = t.elapsed() / 1000.0;
    const QString last = grid->model()->headerData(grid->currentIndex().row(), Qt::Vertical, Qt::DisplayRole).toString();

    std::printf("case=table claimed=%lld file_bytes=%lld opened=%d records=%d warned=%d rows_in_view_model=%d "
                "open_paint_s=%.3f ctrl_end_s=%.3f last_record=%s peak_mib=%ld before_mib=%ld\n",
                claimed, bytes, opened ? 1 : 0, tab.Frame()->dbTable.RecordCount(), warnings, grid->model()->rowCount(),
                openS, endS, last.toLatin1().constData(), PeakMiB(), before);
    ::unlink(file.c_str());
    return 0;
}

// A small JPEG whose frame header claims size.
std::string JpegClaiming(bool progressive, QSize size)
{
    QImage image(16, 16, QImage::Format_RGB32);
    image.fill(QColor(200, 120, 40));
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "JPG");
    writer.setProgressiveScanWrite(progressive);
    writer.write(image);
    std::string bytes = buffer.data().toStdString();
    const size_t sof = bytes.find(progressive ? "\xff\xc2" : "\xff\xc0");
    if (sof == std::string::npos) {
        std::fprintf(stderr, "no frame header\n");
        std::exit(1);
    }
    bytes[sof + 5] = char(size.height() >> 8);
    bytes[sof + 6] = char(size.height() & 0xFF);
    bytes[sof + 7] = char(size.width() >> 8);
    bytes[sof + 8] = char(size.width() & 0xFF);
    return bytes;
}

int Picture(const std::string& kind)
{
    std::string file;
    if (kind == "claims")
        file = SparseFile("claims.jpg", JpegClaiming(true, QSize(16000, 16000)), 0);
    else if (kind == "baseline")
        file = SparseFile("baseline.jpg", JpegClaiming(false, QSize(16000, 16000)), 0);
    else if (kind == "sparse")
        file = SparseFile("big.jpg", JpegClaiming(false, QSize(16, 16)), 40LL << 30);
    else
        return 2;
    const long before = PeakMiB();
    QElapsedTimer t;
    t.start();
    const QImage thumb = ShellThumbnails::MakeThumbnail(file, 96);
    std::printf("case=picture kind=%s seconds=%.3f thumbnail=%dx%d peak_mib=%ld before_mib=%ld\n", kind.c_str(),
                t.elapsed() / 1000.0, thumb.width(), thumb.height(), PeakMiB(), before);
    ::unlink(file.c_str());
    return 0;
}

void WriteAll(int fd, const std::string& bytes)
{
    for (size_t done = 0; done < bytes.size();) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n <= 0)
            _exit(1);
        done += size_t(n);
    }
}

// The server: one connection, its request read, then the body in chunks of one byte.
[[noreturn]] void ServeBytewise(int listener, long long bytes)
{
    const int fd = ::accept(listener, nullptr, nullptr);
    std::string request;
    char buf[4096];
    while (fd >= 0 && request.find("\r\n\r\n") == std::string::npos) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n <= 0)
            _exit(1);
        request.append(buf, size_t(n));
    }
    WriteAll(fd, "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\nConnection: close\r\n\r\n");
    std::string block;
    for (int i = 0; i < 10000; ++i)
        block += "1\r\nb\r\n";
    for (long long sent = 0; sent < bytes; sent += 10000)
        WriteAll(fd, sent + 10000 <= bytes ? block : block.substr(0, size_t(bytes - sent) * 6));
    WriteAll(fd, "0\r\n\r\n");
    ::close(fd);
    _exit(0);
}

int Download(long long mib)
{
    const long long bytes = mib << 20;
    const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    if (listener < 0 || ::bind(listener, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
        ::listen(listener, 1) != 0 || ::getsockname(listener, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
        std::perror("listen");
        return 1;
    }
    const pid_t child = ::fork();
    if (child == 0)
        ServeBytewise(listener, bytes);
    ::close(listener);
    const long before = PeakMiB();
    QElapsedTimer t;
    t.start();
    std::string body;
    std::string outcome = "ok";
    try {
        HttpGet(QString("http://127.0.0.1:%1/").arg(ntohs(addr.sin_port)), body);
    } catch (const std::exception& e) {
        outcome = "failed";
    }
    const double seconds = t.elapsed() / 1000.0;
    ::waitpid(child, nullptr, 0);
    std::printf("case=download chunk_bytes=1 body_bytes=%zu expected=%lld seconds=%.3f outcome=%s peak_mib=%ld "
                "before_mib=%ld\n",
                body.size(), bytes, seconds, outcome.c_str(), PeakMiB(), before);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const std::string what = argc > 1 ? argv[1] : "";
    if (what == "table" && argc > 3)
        return Table(std::atoll(argv[2]), std::atoll(argv[3]));
    if (what == "picture" && argc > 2 && Picture(argv[2]) == 0)
        return 0;
    if (what == "download" && argc > 2)
        return Download(std::atoll(argv[2]));
    std::fprintf(stderr, "usage: bounds_bench table RECORDS BYTES | picture claims|baseline|sparse | download MIB\n");
    return 2;
}
