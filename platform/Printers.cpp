// The printer object over QPrinter.
#include "platform/Printers.h"
#include "platform/Canvas.h"
#include "platform/CodePage.h"
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>

TPrinter::~TPrinter() = default;

namespace {
// PDF pages are laid out at this resolution: fine enough for print, small enough for pixel maths.
constexpr int kPdfResolution = 600;
}

TQtPrinter::TQtPrinter(const std::string& pdfFileName)
    : printer_(std::make_unique<QPrinter>(QPrinter::HighResolution)), toFile_(!pdfFileName.empty())
{
    if (toFile_) {
        printer_->setOutputFormat(QPrinter::PdfFormat);
        printer_->setOutputFileName(QString::fromLocal8Bit(pdfFileName.c_str()));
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

void TQtPrinter::BeginDoc()
{
    if (printing_)
        throw EPrinter("Es läuft bereits ein Druckauftrag.");
    printer_->setDocName(AnsiToQString(Title()));
    printer_->setCopyCount(1);
    painter_ = std::make_unique<QPainter>();
    if (!painter_->begin(printer_.get())) {
        painter_.reset();
        throw EPrinter("Der Druckauftrag konnte nicht gestartet werden.");
    }
    canvas_ = std::make_unique<TCanvas>(painter_.get());
    printing_ = true;
    aborted_ = false;
}

void TQtPrinter::NewPage()
{
    if (printing_ && !printer_->newPage())
        throw EPrinter("Die nächste Seite konnte nicht begonnen werden.");
}

void TQtPrinter::EndDoc()
{
    if (!printing_)
        return;
    canvas_.reset();
    const bool ok = painter_->end();
    painter_.reset();
    printing_ = false;
    if (!ok)
        throw EPrinter("Der Druckauftrag konnte nicht abgeschlossen werden.");
}

void TQtPrinter::Abort()
{
    if (!printing_)
        return;
    printer_->abort();
    canvas_.reset();
    if (painter_->isActive())
        painter_->end();
    painter_.reset();
    printing_ = false;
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
