// Header and footer items, macros, measuring and drawing.
#include "editor/TxEditPrintHeaderFooter.h"
#include "editor/TxEditPrintMargins.h"
#include "platform/Canvas.h"
#include "platform/CodePage.h"
#include <QDateTime>
#include <QFont>
#include <QString>
#include <algorithm>

namespace {

// Builds the text of header and footer items from macros and draws them in aligned lines beside
// the page's text area. Add collects items; Prepare sorts them, numbers their lines from 1, fixes
// date, time and page count, and has CalcHeight measure each line; Print then draws the frame and
// the items for one page. Print relies on the line table, height and margins pointer left by
// Prepare, so Prepare must run again after the items change.
bool IsBlank(const std::string& s)
{
    return std::all_of(s.begin(), s.end(), [](char c) { return c == ' '; });
}

} // namespace

// Copies plain text and replaces each known macro, in upper or lower case: "Page $PAGENUM$ of
// $PAGECOUNT$" on page 3 of 12 gives "Page 3 of 12", or "Page III of XII" with roman numbers. A
// dollar sign without a partner stays as it is.
std::string THeaderFooterItem::GetText(int pageCount, int pageNumber, bool roman, const std::string& title,
                                       const std::string& time, const std::string& date) const
{
    if (IsBlank(Text))
        return std::string();
    auto number = [roman](int n) { return roman ? ToRoman(n) : std::to_string(n); };
    std::string out;
    size_t i = 0;
    while (i < Text.size()) {
        const size_t open = Text.find('$', i);
        if (open == std::string::npos)
            break;
        const size_t close = Text.find('$', open + 1);
        if (close == std::string::npos)
            break;
        out.append(Text, i, open - i);
        const std::string macro = AnsiUpperCase(std::string_view(Text).substr(open, close - open + 1));
        std::string value;
        bool known = true;
        if (macro == "$PAGENUM$")
            value = number(pageNumber);
        else if (macro == "$PAGECOUNT$")
            value = number(pageCount);
        else if (macro == "$TITLE$")
            value = title;
        else if (macro == "$DATE$")
            value = date;
        else if (macro == "$TIME$")
            value = time;
        else if (macro == "$DATETIME$")
            value = date + " " + time;
        else if (macro == "$TIMEDATE$")
            value = time + " " + date;
        else
            known = false;
        if (known) {
            out += value;
            i = close + 1;
        } else {
            // The closing dollar sign may open the next macro.
            out.append(Text, open, close - open);
            // In "$5 $PAGENUM$" the first pair encloses "5 " and is unknown, so "$5 " is copied
            // and the search resumes at the second dollar sign, which opens the real macro.
            i = close;
        }
    }
    out.append(Text, i, std::string::npos);
    return out;
}

THeaderFooter::THeaderFooter(THeaderFooterType type) : type_(type)
{
    defaultFont_.SetName("Arial");
    defaultFont_.SetSize(10);
    defaultFont_.SetColor(clBlack);
}

THeaderFooter::~THeaderFooter() = default;

int THeaderFooter::Add(const std::string& text, const TFont* font, TAlignment alignment, int lineNumber)
{
    auto item = std::make_unique<THeaderFooterItem>();
    item->Text = text;
    item->Font.Assign(font ? *font : defaultFont_);
    item->Alignment = alignment;
    item->LineNumber = lineNumber;
    // Index records the order of adding and equals the returned value; Prepare may move the item
    // within items_, so it need not stay the item's position.
    item->Index = Count();
    items_.push_back(std::move(item));
    return Count() - 1;
}

void THeaderFooter::Clear()
{
    items_.clear();
    lines_.clear();
}

void THeaderFooter::Assign(const THeaderFooter& s)
{
    // Clear would empty the source as well if an object were assigned to itself.
    if (&s == this)
        return;
    Clear();
    // The type is taken over too, so it decides afterwards at which edge this object draws. The
    // measured lines are not copied; Prepare has to build them.
    type_ = s.type_;
    frameTypes_ = s.frameTypes_;
    shadedColor_ = s.shadedColor_;
    lineColor_ = s.lineColor_;
    for (const auto& item : s.items_)
        Add(item->Text, &item->Font, item->Alignment, item->LineNumber);
    defaultFont_.Assign(s.defaultFont_);
    romanNumbers_ = s.romanNumbers_;
    mirrorPosition_ = s.mirrorPosition_;
}

void THeaderFooter::Prepare(TCanvas& canvas, int pageCount, TTxEditPrintMargins* margins, const std::string& title)
{
    const int saved = canvas.SaveState();
    // The time is read once per Prepare, so all pages printed after it show the same date and
    // time. Clock, when set, replaces the system time.
    const QDateTime now = Clock ? Clock() : QDateTime::currentDateTime();
    date_ = QStringToAnsi(now.toString(QStringLiteral("dd.MM.yyyy")));
    time_ = QStringToAnsi(now.toString(QStringLiteral("hh:mm")));
    pageCount_ = pageCount;
    // Only the pointer is kept: the margins must outlive printing, and values recomputed for a
    // page are seen by Print.
    margins_ = margins;
    title_ = title;
    // The sort is stable so that items on the same line keep their order, and the later loops can
    // detect a new line by comparing neighbours.
    std::stable_sort(items_.begin(), items_.end(),
                     [](const auto& a, const auto& b) { return a->LineNumber < b->LineNumber; });
    lines_.clear();
    int previous = 0;
    bool first = true;
    for (auto& item : items_) {
        // Closes gaps in the numbers: 2, 5, 5, 9 become 1, 2, 2, 3. The first flag is needed
        // because the first item may itself carry 0, the start value of previous.
        if (first || item->LineNumber != previous) {
            previous = item->LineNumber;
            lines_.push_back(LineInfo{});
            first = false;
        }
        item->LineNumber = static_cast<int>(lines_.size());
    }
    CalcHeight(canvas);
    canvas.RestoreState(saved);
}

void THeaderFooter::CalcHeight(TCanvas& canvas)
{
    if (items_.empty()) {
        // A height of -1 makes Print return at once, frame included.
        height_ = -1;
        return;
    }
    height_ = 0;
    int current = 0;
    int lineStart = 0;
    for (const auto& item : items_) {
        canvas.SetFont(FontAtResolution(item->Font, pixelsPerInch_));
        if (item->LineNumber != current) {
            current = item->LineNumber;
            lineStart = height_;
        }
        // Line numbers start at 1 and the table at 0. The maxima build on what the entry holds, so
        // Prepare clears lines_ first.
        LineInfo& line = lines_[static_cast<size_t>(current - 1)];
        const int h = canvas.TextHeight(QStringLiteral("W"));
        const TTextMetric tm = canvas.TextMetrics();
        line.LineHeight = std::max(line.LineHeight, h);
        line.MaxBaseline = std::max(line.MaxBaseline, tm.Height - tm.Descent);
        height_ = std::max(height_, lineStart + h);
    }
    height_ += 2 * (margins_ ? margins_->HFInternalMarginPixels() : 0);
}

void THeaderFooter::DrawFrame(TCanvas& canvas)
{
    if (frameTypes_.Empty() || !margins_)
        return;
    const TTxEditPrintMargins& m = *margins_;
    canvas.SetPenColor(OnLightDesktop(lineColor_));
    canvas.SetBrushColor(OnLightDesktop(shadedColor_));
    canvas.SetBrushClear(!frameTypes_.Contains(ftShaded));
    if (frameTypes_.Contains(ftBox) || frameTypes_.Contains(ftShaded)) {
        // A header grows upwards from its edge and a footer downwards, so both extend away from
        // the text.
        const int top = type_ == hftHeader ? m.HeaderEdge() - height_ : m.FooterEdge();
        const int bottom = type_ == hftHeader ? m.HeaderEdge() : m.FooterEdge() + height_;
        canvas.FillRect(TRect{m.TextLeft(), top, m.TextRight(), bottom});
        if (frameTypes_.Contains(ftBox)) {
            canvas.MoveTo(m.TextLeft(), top);
            // The outline runs one pixel inside the right and bottom bounds, so that it stays
            // within the rectangle just filled.
            canvas.LineTo(m.TextRight() - 1, top);
            canvas.LineTo(m.TextRight() - 1, bottom - 1);
            canvas.LineTo(m.TextLeft(), bottom - 1);
            canvas.LineTo(m.TextLeft(), top);
        }
    }
    if (frameTypes_.Contains(ftLine)) {
        const int y = type_ == hftHeader ? m.HeaderEdge() : m.FooterEdge();
        canvas.MoveTo(m.TextLeft(), y);
        canvas.LineTo(m.TextRight(), y);
    }
}

void THeaderFooter::Print(TCanvas& canvas, int pageNumber)
{
    if (height_ <= 0 || !margins_)
        return;
    const TTxEditPrintMargins& m = *margins_;
    const int saved = canvas.SaveState();
    DrawFrame(canvas);
    // Set after DrawFrame so that the text does not paint over the shading.
    canvas.SetBrushClear(true);
    canvas.SetBkMode(bkTransparent);
    int y = (type_ == hftFooter ? m.FooterEdge() : m.HeaderEdge() - height_) + m.HFInternalMarginPixels();
    int current = 1;
    for (const auto& item : items_) {
        const QFont font = FontAtResolution(item->Font, pixelsPerInch_);
        canvas.SetFont(font);
        canvas.SetTextColor(OnLightDesktop(item->Font.Color()));
        if (item->LineNumber != current) {
            // Moves down by the height of the line just finished, so current must still hold the
            // old number here.
            y += lines_[static_cast<size_t>(current - 1)].LineHeight;
            current = item->LineNumber;
        }
        const QString text = AnsiToQString(item->GetText(pageCount_, pageNumber, romanNumbers_, title_, time_, date_));
        TAlignment align = item->Alignment;
        // The parity is that of the number passed in, which includes the page offset: the first
        // page with an offset of 1 counts as page 2 and is mirrored. Centred items stay put.
        if (mirrorPosition_ && pageNumber % 2 == 0) {
            if (align == taLeftJustify)
                align = taRightJustify;
            else if (align == taRightJustify)
                align = taLeftJustify;
        }
        const int width = canvas.TextWidth(text);
        int x = m.LeftHFTextPos();
        if (align == taRightJustify)
            x = m.RightHFTextPos() - width;
        else if (align == taCenter)
            x = (m.LeftHFTextPos() + m.RightHFTextPos() - width) / 2;
        const int baseline = y + lines_[static_cast<size_t>(current - 1)].MaxBaseline;
        // Items on a line share a baseline: at y 100 with a MaxBaseline of 30, a font of ascent 30
        // starts at 100 and one of ascent 12 at 118.
        canvas.TextOut(x, baseline - canvas.TextMetrics().Ascent, text);
    }
    canvas.RestoreState(saved);
}
