// TkvPageSetupDialog: printer, paper, orientation and the four page margins for the
// application's printer, with the margins held in TkvMarginSize objects. Margins show in German
// form ("25,00"); every text shown is a QString.
#pragma once
#include "platform/Exception.h"
#include "platform/Object.h"
#include "platform/Set.h"
#include "shared/kl_forms.h"

#include <QMarginsF>
#include <QObject>
#include <QRect>
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

class QComboBox;
class QPainter;
class QDoubleSpinBox;
class QLabel;
class QPrinter;
class QRadioButton;

// A value outside its allowed range.
class ERangeError : public Exception {
public:
    using Exception::Exception;
};

class TkvMarginSize : public TObject {
public:
    // 0 left, 1 top, 2 right, 3 bottom.
    int Value(int index) const { return values_.at(static_cast<std::size_t>(index)); }
    // Raises ERangeError for a negative value.
    void SetValue(int index, int value);
    int Left() const { return values_[0]; }
    int Top() const { return values_[1]; }
    int Right() const { return values_[2]; }
    int Bottom() const { return values_[3]; }
    void SetLeft(int v) { SetValue(0, v); }
    void SetTop(int v) { SetValue(1, v); }
    void SetRight(int v) { SetValue(2, v); }
    void SetBottom(int v) { SetValue(3, v); }
    void Assign(const TkvMarginSize& other) { values_ = other.values_; }
    bool AllZero() const { return values_ == std::array<int, 4>{}; }
    const std::array<int, 4>& Values() const { return values_; }
    bool operator==(const TkvMarginSize& o) const { return values_ == o.values_; }

private:
    std::array<int, 4> values_{};
};

enum TkvPageSetupFlags {
    poDefaultMinMargins, poMargins, poMinMargins, poDisableMargins, poDisableOrientation,
    poDisablePagePainting, poDisablePaper, poDisablePrinter, poHundredthsOfMillimeters,
    poThousandthsOfInches, poNoWarning
};
using TkvPageOptions = TSet<TkvPageSetupFlags, 16>;

// The flag word of the options: the OR of each member's flag.
uint32_t KvPageSetupFlagWord(TkvPageOptions options);
// The options after an assignment: of each pair (default/own minimum margins, hundredths of
// millimetres/thousandths of inches) exactly one member stays; the newly set one wins, and a
// pair left out keeps the old member.
TkvPageOptions KvResolvePageOptions(TkvPageOptions oldOptions, TkvPageOptions newOptions);

struct TkvPaperSize {
    int Width = 0;
    int Height = 0;
};

// The part of the sample page being drawn, in drawing order.
enum TkvPSPaintWhat { pwFullPage, pwMinimumMargins, pwMargins, pwGreekText, pwEnvStamp, pwYAFullPage };

class TkvPageSetupDialog;
using TkvPSPrinterEvent = std::function<void(TkvPageSetupDialog* Sender)>;
// Paper: the paper's QPageSize id; Flags: 1 in landscape, else 0. Setting NoDefaultPaint keeps
// the dialog from drawing that part itself.
using TkvPSPaintEvent = std::function<void(TkvPageSetupDialog* Sender, int Paper, int Flags, TkvPSPaintWhat PaintWhat,
                                           QPainter* Canvas, const QRect& Rect, bool& NoDefaultPaint)>;

// The form of one call.
class TwKvPageSetup : public TKelvraDialog {
    Q_OBJECT
public:
    explicit TwKvPageSetup(QWidget* owner = nullptr);

    QComboBox* cbPrinter = nullptr;
    QComboBox* cbPaper = nullptr;
    QRadioButton* rbPortrait = nullptr;
    QRadioButton* rbLandscape = nullptr;
    QLabel* txMargins = nullptr;
    std::array<QDoubleSpinBox*, 4> edMargin{};   // left, top, right, bottom
    QPushButton* btPrinter = nullptr;
    QWidget* pbSample = nullptr;
};

class TkvPageSetupDialog : public QObject {
    Q_OBJECT
public:
    explicit TkvPageSetupDialog(QObject* owner = nullptr);
    ~TkvPageSetupDialog() override;

    TkvMarginSize& Margin() { return margin_; }
    TkvMarginSize& MinMargin() { return minMargin_; }
    const TkvMarginSize& Margin() const { return margin_; }
    const TkvMarginSize& MinMargin() const { return minMargin_; }
    TkvPageOptions Options() const { return options_; }
    void SetOptions(TkvPageOptions options);
    uint32_t Flags() const { return flags_; }
    // Of the last confirmed dialog, in the margins' unit.
    TkvPaperSize PaperSize() const { return paperSize_; }

    // The printer the dialog sets up; without one, a printer of its own.
    void SetPrinter(QPrinter* printer) { printer_ = printer; }
    QPrinter* Printer();

    // True on "Ok": Margin, the paper size and the printer's name, paper and orientation take
    // the choice. Cancel changes nothing. The margins are held to the minimum the options choose
    // (MinMargin with poMinMargins, else the printer's), except disabled margins, which come back
    // as they went in; so does any margin the user left alone that was not below it.
    bool Execute();
    // Without showing anything: the default printer becomes the printer, its minimum margins the
    // margins and its default paper the paper size.
    virtual void GetDefaults();

    // The "Drucker..." button: when OnPrinter is set it runs instead of the printer dialog.
    TkvPSPrinterEvent OnPrinter;
    // Drawing the sample page, part by part; without it the dialog draws every part itself.
    TkvPSPaintEvent OnPaint;
    // Fires OnPrinter; whether it was set.
    virtual bool DoPrinter();
    // Fires OnPaint; its NoDefaultPaint.
    virtual bool DoPaint(int Paper, int Flags, const QRect& Rect, QPainter* Canvas, TkvPSPaintWhat PaintWhat);

    // The printer's minimum margins in millimetres; tests replace it with a printer of their own.
    std::function<QMarginsF(QPrinter& printer)> PrinterMinimumMargins;

    // Extra properties of a stored form: "MarginData" and "MinMarginData" (left, top, right,
    // bottom), each only when not all 0, or, against an ancestor, when it differs.
    std::vector<std::pair<std::string, std::array<int, 4>>>
    StoredProperties(const TkvPageSetupDialog* ancestor = nullptr) const;
    void ReadStoredProperty(const std::string& name, const std::array<int, 4>& values);

private:
    QMarginsF MinimumMarginsMm(QPrinter& printer) const;
    TkvMarginSize margin_;
    TkvMarginSize minMargin_;
    TkvPageOptions options_{poDefaultMinMargins, poHundredthsOfMillimeters};
    uint32_t flags_;
    TkvPaperSize paperSize_;
    QPrinter* printer_ = nullptr;
    QPrinter* ownPrinter_ = nullptr;
};
