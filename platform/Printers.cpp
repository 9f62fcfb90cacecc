// The printer object over QPrinter.
#include "platform/Printers.h"
#include "platform/AtomicFile.h"
#include "platform/Canvas.h"
#include "platform/CodePage.h"
#include "platform/ScopeGuard.h"
#include <QIODevice>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QPrinterInfo>

TPrinter::~TPrinter() = default;

namespace {
// PDF pages are laid out at this resolution: fine enough for print, small enough for pixel maths.
constexpr int kPdfResolution = 600;
// The PDF engine writes in small pieces; they reach the file in blocks of this size.
constexpr std::size_t kPdfBlock = 64 * 1024;
}

// The PDF engine's output device: a write-only stream into the file being replaced that keeps the
// first failure, since the engine itself ignores failed writes.
class TAtomicFileDevice : public QIODevice {
public:
    explicit TAtomicFileDevice(TAtomicFile& file) : file_(file) { open(QIODevice::WriteOnly | QIODevice::Unbuffered); }
    bool isSequential() const override { return true; }

    // Writes what is buffered; answers the first failure of the job, empty when there was none.
    const std::string& Drain()
    {
        if (error_.empty() && !pending_.empty()) {
            try {
                file_.Write(pending_);
            } catch (const EFileError& e) {
                error_ = e.Message();
            }
        }
        pending_.clear();
        return error_;
    }

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* data, qint64 size) override
    {
        if (!error_.empty())
            return -1;
        pending_.append(data, static_cast<std::size_t>(size));
        if (pending_.size() >= kPdfBlock && !Drain().empty())
            return -1;
        return size;
    }

private:
    TAtomicFile& file_;
    std::string pending_;
    std::string error_;
};

TQtPrinter::TQtPrinter(const std::string& pdfFileName)
    : printer_(std::make_unique<QPrinter>(QPrinter::HighResolution)), pdfFileName_(pdfFileName),
      toFile_(!pdfFileName.empty())
{
    if (toFile_) {
        // The device gives the metrics; the job itself goes through a QPdfWriter of our own.
        printer_->setOutputFormat(QPrinter::PdfFormat);
        printer_->setResolution(kPdfResolution);
        // A PDF page has no unprintable border.
        printer_->setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)));
    }
    printer_->setCopyCount(1);
}

TQtPrinter::~TQtPrinter()
{
    if (painter_ && painter_->isActive())
        painter_->end();
    Discard();
}

int TQtPrinter::PrinterCount() const
{
    if (toFile_)
        return 1;
    return static_cast<int>(QPrinterInfo::availablePrinterNames().size());
}

TPrinterMetrics TQtPrinter::Metrics() const
{
    TPrinterMetrics m;
    const QRect paper = printer_->paperRect(QPrinter::DevicePixel).toRect();
    const QRect page = printer_->pageRect(QPrinter::DevicePixel).toRect();
    m.PhysicalWidth = paper.width();
    m.PhysicalHeight = paper.height();
    m.PhysicalOffsetX = page.left() - paper.left();
    m.PhysicalOffsetY = page.top() - paper.top();
    m.PageWidth = page.width();
    m.PageHeight = page.height();
    m.PixelsPerInchX = printer_->resolution();
    m.PixelsPerInchY = printer_->resolution();
    return m;
}

bool TQtPrinter::Landscape() const { return printer_->pageLayout().orientation() == QPageLayout::Landscape; }

void TQtPrinter::BeginDoc()
{
    if (printing_)
        throw EPrinter("Es läuft bereits ein Druckauftrag.");
    painter_ = std::make_unique<QPainter>();
    bool begun;
    if (toFile_) {
        try {
            file_ = std::make_unique<TAtomicFile>(pdfFileName_);
        } catch (const EFileError& e) {
            painter_.reset();
            throw EPrinter(e.Message());
        }
        device_ = std::make_unique<TAtomicFileDevice>(*file_);
        pdf_ = std::make_unique<QPdfWriter>(device_.get());
        pdf_->setResolution(printer_->resolution());
        pdf_->setPageLayout(printer_->pageLayout());
        pdf_->setTitle(AnsiToQString(Title()));
        begun = painter_->begin(pdf_.get());
    } else {
        printer_->setDocName(AnsiToQString(Title()));
        printer_->setCopyCount(1);
        begun = painter_->begin(printer_.get());
    }
    if (!begun) {
        painter_.reset();
        Discard();
        throw EPrinter("Der Druckauftrag konnte nicht gestartet werden.");
    }
    canvas_ = std::make_unique<TCanvas>(painter_.get());
    printing_ = true;
    aborted_ = false;
}

void TQtPrinter::NewPage()
{
    if (!printing_)
        return;
    if (!(pdf_ ? pdf_->newPage() : printer_->newPage()))
        throw EPrinter("Die nächste Seite konnte nicht begonnen werden.");
    CheckWritten();
}

void TQtPrinter::CheckWritten()
{
    if (!device_)
        return;
    const std::string error = device_->Drain();
    if (!error.empty())
        throw EPrinter(error);
}

void TQtPrinter::EndPainting()
{
    canvas_.reset();
    if (painter_ && painter_->isActive())
        painter_->end();
    painter_.reset();
    printing_ = false;
}

void TQtPrinter::Discard()
{
    pdf_.reset();
    device_.reset();
    file_.reset();
}

void TQtPrinter::EndDoc()
{
    if (!printing_)
        return;
    canvas_.reset();
    const bool ok = painter_->end();
    EndPainting();
    TScopeGuard discard([this] { Discard(); });
    try {
        if (!ok)
            throw EPrinter("Der Druckauftrag konnte nicht abgeschlossen werden.");
        if (file_) {
            CheckWritten();
            file_->Commit();
        }
    } catch (const EFileError& e) {
        throw EPrinter(e.Message());
    }
}

void TQtPrinter::Abort()
{
    if (!printing_)
        return;
    if (!pdf_)
        printer_->abort();
    EndPainting();
    // The old file stays as it was.
    Discard();
    aborted_ = true;
}

namespace {
TPrinter* g_printer = nullptr;
}

TPrinter& Printer()
{
    if (g_printer)
        return *g_printer;
    // Never destroyed: a QPrinter must not outlive the application object's teardown order.
    static TQtPrinter* fallback = new TQtPrinter;
    return *fallback;
}

TPrinter* SetPrinter(TPrinter* printer)
{
    TPrinter* old = g_printer;
    g_printer = printer;
    return old;
}
