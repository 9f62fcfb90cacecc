// The printer object: the installed-printer list, the device metrics of the current printer and
// one print job with a canvas in device pixels measured from the printable area's top left.
#pragma once
#include "platform/Exception.h"
#include "platform/Object.h"
#include <memory>
#include <string>

class QPainter;
class QPdfWriter;
class QPrinter;
class TAtomicFile;
class TCanvas;
class TAtomicFileDevice;

class EPrinter : public Exception {
public:
    using Exception::Exception;
};

// Device metrics of a printer, all in device pixels except the resolutions (pixels per inch).
struct TPrinterMetrics {
    int PhysicalWidth = 0;
    int PhysicalHeight = 0;
    int PhysicalOffsetX = 0;
    int PhysicalOffsetY = 0;
    int PageWidth = 0;  // printable area
    int PageHeight = 0;
    int PixelsPerInchX = 0;
    int PixelsPerInchY = 0;
};

class TPrinter : public TObject {
public:
    ~TPrinter() override;

    // Reads the list of installed printers again.
    virtual void Refresh() {}
    virtual int PrinterCount() const = 0;
    virtual TPrinterMetrics Metrics() const = 0;
    // The orientation chosen for the jobs (page setup), also where no printer is installed.
    virtual bool Landscape() const { return false; }

    const std::string& Title() const { return title_; }
    void SetTitle(const std::string& value) { title_ = value; }

    // A job: BeginDoc, pages separated by NewPage, then EndDoc or Abort. BeginDoc raises
    // EPrinter when the job cannot start; the canvas exists only while the job runs.
    virtual void BeginDoc() = 0;
    virtual void NewPage() = 0;
    virtual void EndDoc() = 0;
    virtual void Abort() = 0;
    virtual TCanvas* Canvas() = 0;
    bool Printing() const { return printing_; }
    bool Aborted() const { return aborted_; }

protected:
    bool printing_ = false;
    bool aborted_ = false;

private:
    std::string title_;
};

// A printer over QPrinter: a CUPS printer, or a PDF file when an output file is given. The
// component prints its copies itself, so the device's own copy count stays 1.
// A PDF job is written as every file is (TAtomicFile): BeginDoc refuses a target that cannot be
// written, any write error of the job makes NewPage or EndDoc raise EPrinter, and the old file is
// replaced only when the document is complete; Abort leaves it as it was.
class TQtPrinter : public TPrinter {
public:
    // An empty file name prints to the system's default printer; a file name is bytes.
    explicit TQtPrinter(const std::string& pdfFileName = std::string());
    ~TQtPrinter() override;

    int PrinterCount() const override;
    TPrinterMetrics Metrics() const override;
    bool Landscape() const override;
    void BeginDoc() override;
    void NewPage() override;
    void EndDoc() override;
    void Abort() override;
    TCanvas* Canvas() override { return canvas_.get(); }

    QPrinter& Device() { return *printer_; }

private:
    // Raises EPrinter when the PDF written so far could not be stored.
    void CheckWritten();
    void EndPainting();
    void Discard();

    std::unique_ptr<QPrinter> printer_;
    std::string pdfFileName_;
    std::unique_ptr<TAtomicFile> file_;
    std::unique_ptr<TAtomicFileDevice> device_;
    std::unique_ptr<QPdfWriter> pdf_;
    std::unique_ptr<QPainter> painter_;
    std::unique_ptr<TCanvas> canvas_;
    bool toFile_ = false;
};

// The printer of the process, a TQtPrinter on the default printer until one is installed.
TPrinter& Printer();
// Makes the given printer the process's printer (not owned; nullptr goes back to the default)
// and answers the one before.
TPrinter* SetPrinter(TPrinter* printer);
