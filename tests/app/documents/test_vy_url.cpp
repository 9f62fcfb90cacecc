/*
 * Exercises HttpGet and the two windows around it over real connections, so that time-outs, cut
 * answers and cancelling are met as they happen on a network. The fixture starts a Python server
 * in a child process, learns its port from the first line it prints, and the tests ask for paths
 * that select how it behaves. HttpGet ends in one of three ways: true with the body filled, false
 * with the body emptied when cancelled, or an Exception whose message gives the reason. It runs
 * the event loop while it waits, and timers started before the call depend on that.
 */
#include "app/documents/vy_url.h"
#include "platform/Exception.h"
#include "shared/kl_forms.h"
#include "tests/app/OneReplyServer.h"
#include "tests/app/ScopedModal.h"
#include "tests/support/TempDir.h"

#include <QApplication>
#include <QCoreApplication>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLineEdit>
#include <QProcess>
#include <QTimer>
#include <QWidget>
#include <gtest/gtest.h>
#if defined(__SANITIZE_ADDRESS__)
extern "C" size_t __sanitizer_get_current_allocated_bytes(); // the sanitizer's allocator interface
#else
#include <malloc.h>
#endif

namespace {

// A server on 127.0.0.1 over the folder of the test; a few paths answer in their own way. It
// ends itself after two minutes.
const char* const kServer = R"(
import http.server, sys, threading, time
root = sys.argv[1]
class H(http.server.SimpleHTTPRequestHandler):
    def __init__(self, *a, **k):
        super().__init__(*a, directory=root, **k)
    def log_message(self, *a):
        pass
    def do_GET(self):
        if self.path == '/moved':
            self.send_response(301)
            self.send_header('Location', '/data.bin')
            self.send_header('Content-Length', '0')
            self.end_headers()
        elif self.path == '/silent':
            time.sleep(20)
        elif self.path == '/big':
            self.send_response(200)
            self.send_header('Content-Length', str(3 << 20))
            self.end_headers()
            self.wfile.write(b'x' * (3 << 20))
        elif self.path == '/declared':
            self.send_response(200)
            self.send_header('Content-Length', str(3 << 20))
            self.end_headers()
            self.wfile.flush()
            time.sleep(20)
        elif self.path == '/endless':
            self.send_response(200)
            self.end_headers()
            try:
                while True:
                    self.wfile.write(b'y' * 65536)
            except OSError:
                pass
        elif self.path == '/unsized':
            # pattern.bin in small writes, its length not declared: the end of the connection ends it
            self.send_response(200)
            self.end_headers()
            with open(root + '/pattern.bin', 'rb') as f:
                while True:
                    block = f.read(50000)
                    if not block:
                        break
                    self.wfile.write(block)
                    self.wfile.flush()
        elif self.path == '/bytewise':
            # 2 MiB of a pattern in chunks of one byte each
            self.send_response(200)
            self.send_header('Transfer-Encoding', 'chunked')
            self.end_headers()
            body = bytes(i % 251 for i in range(2 << 20))
            self.wfile.write(b''.join(b'1\r\n' + body[i:i + 1] + b'\r\n' for i in range(len(body))) + b'0\r\n\r\n')
        elif self.path == '/trickle':
            self.send_response(200)
            self.send_header('Content-Length', '1000')
            self.end_headers()
            try:
                for i in range(1000):
                    self.wfile.write(b'z')
                    self.wfile.flush()
                    time.sleep(0.2)
            except OSError:
                pass
        else:
            super().do_GET()
srv = http.server.ThreadingHTTPServer(('127.0.0.1', 0), H)
print(srv.server_address[1], flush=True)
threading.Timer(120, srv.shutdown).start()
srv.serve_forever()
)";

// A test with this fixture gets its own folder and server process. The script is passed with -c,
// so the folder arrives there as sys.argv[1]; port 0 lets the system pick a free port, which keeps
// parallel runs apart.
class DownloadTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string bytes;
        // One of each byte value, written twice: 512 bytes with NUL, CR and LF among them, so a
        // body cut at a NUL or changed as text would differ. The dialog test counts on the 512.
        for (int i = 0; i < 256; ++i)
            bytes += static_cast<char>(i);
        dir_.Write("data.bin", bytes + bytes);
        server_.start("python3", {"-c", kServer, QString::fromStdString(dir_.Path())});
        ASSERT_TRUE(server_.waitForStarted(5000));
        // The server binds its socket before it prints and its request log is silenced, so the
        // first line is the port and connections are possible as soon as it is read.
        ASSERT_TRUE(server_.waitForReadyRead(60000)); // python starts slowly on a busy machine
        port_ = server_.readLine().trimmed().toInt();
        ASSERT_GT(port_, 0);
    }
    // Runs after a failed SetUp too. The process is killed because a handler may still sleep for
    // 20 seconds or write without end, and waited for so that it is gone before the folder it
    // serves.
    void TearDown() override
    {
        server_.kill();
        server_.waitForFinished(5000);
    }
    QString Url(const char* path) const { return QString("http://127.0.0.1:%1%2").arg(port_).arg(path); }
    // Turns the outcome into text to compare. A cancelled download returns false without throwing
    // and so also gives "no failure"; an exception of another type is not caught and fails the
    // test.
    static std::string Failure(const QString& url, const THttpLimits& limits = {})
    {
        std::string body;
        try {
            HttpGet(url, body, limits);
        } catch (const Exception& e) {
            return e.Message();
        }
        return "no failure";
    }

    TempDir dir_;
    QProcess server_;
    int port_ = 0;
};

} // namespace

TEST_F(DownloadTest, BodyComesBackByteForByte)
{
    std::string body;
    ASSERT_TRUE(HttpGet(Url("/data.bin"), body));
    EXPECT_EQ(body, TempDir::Read(dir_.File("data.bin")));
}

TEST_F(DownloadTest, DialogPutsHttpInFrontAndCancelLeavesNoText)
{
    QString shown;
    QString typed = QString("127.0.0.1:%1/data.bin").arg(port_);
    int answer = mrOk;
    // Plays the user in both Execute calls. It reads answer by reference, so setting mrCancel
    // below changes the second run; that run overwrites shown, which therefore has to be checked
    // before it.
    ScopedModal modal([&](QDialog& d) {
        auto& w = dynamic_cast<TwHttpDownload&>(d);
        shown = w.edUrl->text() + "|" + QString::number(w.edUrl->cursorPosition());
        w.edUrl->setText(typed);
        return answer;
    });
    TwHttpDownload dialog;
    EXPECT_EQ(dialog.windowTitle(), "Öffnen von URL");
    std::string text = "old";
    EXPECT_TRUE(dialog.Execute(text));
    EXPECT_EQ(shown, "http://|7");
    EXPECT_EQ(text.size(), 512u);
    answer = mrCancel;
    text = "old";
    EXPECT_FALSE(dialog.Execute(text));
    EXPECT_EQ(text, "");
}

// The field shows the scheme with the caret after it, nothing selected: what is typed follows it.
TEST(DownloadDialog, TypingGoesAfterTheScheme)
{
    QString typed;
    bool focused = false;
    ScopedModal modal([&](QDialog& d) {
        auto& w = dynamic_cast<TwHttpDownload&>(d);
        d.show();
        QApplication::processEvents();
        focused = QApplication::focusWidget() == w.edUrl;
        QTest::keyClicks(w.edUrl, "1");
        typed = w.edUrl->text();
        return int(mrCancel);
    });
    TwHttpDownload dialog;
    std::string text;
    EXPECT_FALSE(dialog.Execute(text));
    EXPECT_TRUE(focused);
    EXPECT_EQ(typed, "http://1");
}

TEST_F(DownloadTest, FailuresRaiseWithTheirReason)
{
    EXPECT_EQ(Failure(Url("/missing")).rfind("HTTP/1.1 404", 0), 0u) << Failure(Url("/missing"));
    // The redirect points at data.bin, which exists: following it would succeed and give "no
    // failure".
    EXPECT_EQ(Failure(Url("/moved")), "HTTP/1.1 301 Moved Permanently") << "a redirect is not followed";
    const std::string onlyHttp = "Nur http- und https-Adressen können geöffnet werden.";
    EXPECT_EQ(Failure(QString::fromStdString("file://" + dir_.File("data.bin"))), onlyHttp);
    EXPECT_EQ(Failure("ftp://127.0.0.1/x"), onlyHttp);
    EXPECT_EQ(Failure("http://"), onlyHttp);
    THttpLimits small;
    small.maxBytes = 1 << 20;
    EXPECT_EQ(Failure(Url("/big"), small), "Die Antwort ist größer als 1 MiB.");
    EXPECT_NE(Failure("http://127.0.0.1:1/"), "no failure") << "a refused connection";
}

TEST_F(DownloadTest, SilentServerTimesOutAndEscapeCancels)
{
    THttpLimits shortWait;
    // The server accepts /silent and then sleeps for 20 seconds, so an end within 10 seconds must
    // come from the client.
    shortWait.idleTimeoutMs = 2000;
    QElapsedTimer clock;
    clock.start();
    EXPECT_EQ(Failure(Url("/silent"), shortWait), "Der Server hat 2 Sekunden lang keine Daten gesendet.");
    EXPECT_LT(clock.elapsed(), 10000);

    QWidget target;
    // Fires inside the HttpGet call below, while it waits with the default limits. The key goes to
    // a widget unrelated to the download, so Escape has to work wherever in the application it is
    // pressed. postEvent takes ownership of the event.
    QTimer::singleShot(300, &target, [&] {
        QCoreApplication::postEvent(&target, new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
    });
    std::string body = "x";
    clock.restart();
    EXPECT_FALSE(HttpGet(Url("/silent"), body));
    EXPECT_EQ(body, "");
    EXPECT_LT(clock.elapsed(), 10000);
}

// A body of many pieces, with its length declared or not, comes back whole up to the cap
// exactly, and a byte over it fails.
TEST_F(DownloadTest, ABodyInManyPiecesComesBackWholeUpToTheCapExactly)
{
    // The shift binds before the |, so this is 3145728 + 17 = 3145745 bytes. At 50000 bytes a
    // write, /unsized sends 62 full blocks and a last one of 45745, so the end falls inside a
    // block.
    std::string pattern(3 << 20 | 17, '\0');
    uint32_t x = 1;
    for (char& c : pattern) {
        x = x * 1664525u + 1013904223u;
        c = static_cast<char>(x >> 24);
    }
    dir_.Write("pattern.bin", pattern);
    const int64_t size = static_cast<int64_t>(pattern.size());
    // The first path is served with a Content-Length, the second without, so the cap is tried
    // against an announced size and against a running count. A cap of 3145745 lets the body
    // through, 3145744 does not; the message names whole MiB and says 3 for it.
    const struct {
        const char* path;
        int64_t maxBytes;
        bool fits;
    } cases[] = {
        {"/pattern.bin", size, true},
        {"/unsized", size, true},
        {"/pattern.bin", size - 1, false},
        {"/unsized", size - 1, false},
    };
    for (const auto& c : cases) {
        THttpLimits limits;
        limits.maxBytes = c.maxBytes;
        std::string body = "old";
        if (c.fits) {
            ASSERT_TRUE(HttpGet(Url(c.path), body, limits)) << c.path;
            EXPECT_TRUE(body == pattern) << c.path << ": " << body.size() << " bytes";
        } else {
            EXPECT_EQ(Failure(Url(c.path), limits), "Die Antwort ist größer als 3 MiB.") << c.path;
        }
    }
}

namespace {

// The bytes the heap hands out now.
size_t HeapInUse()
{
#if defined(__SANITIZE_ADDRESS__)
    return __sanitizer_get_current_allocated_bytes();
#else
    // Large buffers are mapped directly and counted in hblkhd, not in uordblks, so leaving either
    // out would miss part of a growing body.
    const struct mallinfo2 m = mallinfo2();
    return m.uordblks + m.hblkhd;
#endif
}

} // namespace

// A body sent in chunks of one byte costs memory by its size, not by its chunks: the heap in use
// while it arrives (sampled as the download waits for data) stays under three times the body.
TEST_F(DownloadTest, ABodyInOneByteChunksCostsAboutItsOwnSize)
{
    const size_t size = 2 << 20;
    // Taken before the download, so that what the program already holds does not count. peak
    // starts from it and never falls, which keeps the unsigned difference at the end from
    // wrapping.
    const size_t base = HeapInUse();
    size_t peak = base;
    QTimer sampler;
    QObject::connect(&sampler, &QTimer::timeout, [&] { peak = std::max(peak, HeapInUse()); });
    sampler.start(1);
    std::string body;
    ASSERT_TRUE(HttpGet(Url("/bytewise"), body));
    sampler.stop();
    peak = std::max(peak, HeapInUse());
    ASSERT_EQ(body.size(), size);
    // About 512 samples instead of two million checks. The step leaves 83 when divided by 251, so
    // the expected value moves on: i = 4099 expects 83, i = 8198 expects 166.
    for (size_t i = 0; i < size; i += 4099)
        ASSERT_EQ(static_cast<unsigned char>(body[i]), i % 251) << i;
    // On the wire a body byte takes six (size digit, CRLF, the byte, CRLF), 12 MiB in total, so
    // keeping the raw stream would already break the 6 MiB allowed here.
    EXPECT_LT(peak - base, 3 * size);
}

// The cap stops a body the moment it is passed (a declared length at once), and a server that
// keeps the idle time-out away with a byte now and then still meets the total time limit.
TEST_F(DownloadTest, SizeCapAndTotalTimeEndTheTransfer)
{
    THttpLimits limits;
    limits.maxBytes = 1 << 20;
    limits.idleTimeoutMs = 10000;
    QElapsedTimer clock;
    clock.start();
    EXPECT_EQ(Failure(Url("/declared"), limits), "Die Antwort ist größer als 1 MiB.");
    EXPECT_LT(clock.elapsed(), 5000) << "not left to the idle time-out";
    EXPECT_EQ(Failure(Url("/endless"), limits), "Die Antwort ist größer als 1 MiB.");

    // /trickle sends a byte every 0.2 seconds, far inside the idle limit, and would need 200
    // seconds for its 1000 bytes. The message names whole seconds, and 1500 ms become 2.
    limits.totalTimeoutMs = 1500;
    clock.restart();
    EXPECT_EQ(Failure(Url("/trickle"), limits), "Die Übertragung hat länger als 2 Sekunden gedauert.");
    EXPECT_LT(clock.elapsed(), 8000);
}

// With the length declared the progress names the total; cancelled, nothing comes back.
TEST_F(DownloadTest, ProgressNamesTheDeclaredTotalAndItsButtonCancels)
{
    QString seen;
    QTimer watch;
    // Runs inside HttpGet's wait. A text starting with "0 " is passed over so that the click comes
    // after at least one byte, and the text is saved before the click ends the download.
    QObject::connect(&watch, &QTimer::timeout, [&] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* p = qobject_cast<TwHttpProgress*>(w);
            if (!p || !p->isVisible() || p->txProgress->text().startsWith("0 "))
                continue;
            seen = p->txProgress->text();
            QTest::mouseClick(p->CancelButton(), Qt::LeftButton);
        }
    });
    watch.start(50);
    std::string body = "x";
    QElapsedTimer clock;
    clock.start();
    EXPECT_FALSE(HttpGet(Url("/trickle"), body));
    EXPECT_EQ(body, "");
    EXPECT_LT(clock.elapsed(), 10000);
    EXPECT_TRUE(QRegularExpression("^[1-9][0-9]* von 1.000 Bytes empfangen$").match(seen).hasMatch())
        << seen.toStdString();
}

// The body comes back only when it arrived whole in the framing its head names; a garbled
// answer and one the connection cut off fail, naming the address.
TEST(DownloadFraming, OnlyAWholeAnswerComesBack)
{
    const QByteArray chunked = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\nConnection: close\r\n\r\n";
    // A null failure means the answer is whole and body is expected. In the first case 6 is the
    // size of the second chunk and ;x=1 an extension to be ignored. Where the size says 3 and abcd
    // follows, the d stands where the line end belongs. The HTTP/1.0 answer has neither length nor
    // chunks, so the closing connection ends its body and does not count as a cut.
    const struct {
        const char* name;
        QByteArray reply;
        std::string body;   // when whole
        const char* failure; // else a part of the failure
    } cases[] = {
        {"chunks", chunked + "5\r\nhello\r\n6;x=1\r\n world\r\n0\r\n\r\n", "hello world", nullptr},
        {"chunks with a trailer", chunked + "3\r\nabc\r\n0\r\nX-Sum: 1\r\n\r\n", "abc", nullptr},
        {"interim answer first", "HTTP/1.1 100 Continue\r\n\r\n" + HttpReply("200 OK", "da"), "da", nullptr},
        {"length", HttpReply("200 OK", "abc"), "abc", nullptr},
        {"to the end", "HTTP/1.0 200 OK\r\n\r\nbis zum Ende", "bis zum Ende", nullptr},
        {"size no number", chunked + "5\r\nhello\r\nzz\r\nworld\r\n0\r\n\r\n", {}, "ist unvollständig"},
        {"chunk longer than its size", chunked + "3\r\nabcd\r\n0\r\n\r\n", {}, "ist unvollständig"},
        {"cut in a chunk", chunked + "5\r\nhello\r\n9\r\nwor", {}, "wurde abgeschnitten"},
        {"no last chunk", chunked + "5\r\nhello\r\n", {}, "wurde abgeschnitten"},
        {"length cut", "HTTP/1.1 200 OK\r\nContent-Length: 10\r\nConnection: close\r\n\r\nhello", {},
         "wurde abgeschnitten"},
        {"no answer", "", {}, "hat keine Antwort gesendet"},
        {"no HTTP", "hello\r\n\r\n", {}, "ist unvollständig"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        OneReplyServer server(c.reply);
        const QString url = "http://" + server.Address("/seite");
        // Filled beforehand, so that an empty body after a failure shows that HttpGet cleared it
        // before throwing.
        std::string body = "old";
        std::string failure;
        try {
            EXPECT_TRUE(HttpGet(url, body));
        } catch (const Exception& e) {
            failure = e.Message();
        }
        if (!c.failure) {
            EXPECT_EQ(failure, "");
            EXPECT_EQ(body, c.body);
        } else {
            EXPECT_EQ(body, "");
            EXPECT_NE(failure.find(c.failure), std::string::npos) << failure;
            EXPECT_NE(failure.find(url.toStdString()), std::string::npos) << failure;
        }
    }
}
