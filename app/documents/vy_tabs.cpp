// The tab base classes and the status bar.
#include "app/documents/vy_tabs.h"
#include "app/vy_class.h"
#include "app/vy_syn.h"
#include "platform/FileColumns.h"
#include <QComboBox>
#include <QEvent>
#include <QLabel>
#include <algorithm>

const char* const TkvStatusBar::kInsertTexts[2] = {"Einfügen", "Überschreiben"};

TkvStatusBar::TkvStatusBar(QWidget* parent) : QStatusBar(parent)
{
    setObjectName("sbStatus");
    for (int i = 0; i < kPanelCount; ++i) {
        auto* panel = new QLabel(this);
        panel->setObjectName(QString("sbStatusPanel%1").arg(i));
        // Panels show names and texts of files: a name such as "n<script>..." is no markup.
        panel->setTextFormat(Qt::PlainText);
        if (i < kPanelCount - 1) {
            panel->setAlignment(Qt::AlignCenter);
            panel->setFixedWidth(kFixedPanelWidth);
            addWidget(panel);
        } else {
            panel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
            panel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
            addWidget(panel, 1);
        }
        panels_[static_cast<std::size_t>(i)] = panel;
    }
    FitInsertPanel();
}

void TkvStatusBar::changeEvent(QEvent* event)
{
    QStatusBar::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) {
        FitInsertPanel();
        // The row may grow or shrink: the panels take their own heights until it is laid out.
        for (int i = 0; i < kPanelCount - 1; ++i) {
            panels_[static_cast<std::size_t>(i)]->setMinimumHeight(0);
            panels_[static_cast<std::size_t>(i)]->setMaximumHeight(QWIDGETSIZE_MAX);
        }
    }
}

bool TkvStatusBar::event(QEvent* event)
{
    const bool done = QStatusBar::event(event);
    if (event->type() == QEvent::LayoutRequest)
        HoldPanelHeights();
    return done;
}

void TkvStatusBar::resizeEvent(QResizeEvent* event)
{
    QStatusBar::resizeEvent(event);
    HoldPanelHeights();
}

// A label whose size is not fixed lays the status bar out again at each new text, and the main
// window after it, which costs more than the key that moved the caret. So once the bar stands at
// its own height (the window gives it that; before, it may have any size), the fixed-width panels
// are held at the height of the row, which the free last panel shows.
void TkvStatusBar::HoldPanelHeights()
{
    const int row = panels_[kPanelCount - 1]->height();
    if (row <= 0 || height() != sizeHint().height())
        return;
    for (int i = 0; i < kPanelCount - 1; ++i)
        panels_[static_cast<std::size_t>(i)]->setFixedHeight(row);
}

namespace {

// The width a panel needs to show text whole in its font.
int WidthFor(const QLabel& panel, const QString& text)
{
    const QMargins m = panel.contentsMargins();
    return panel.fontMetrics().horizontalAdvance(text) + m.left() + m.right() + 2 * panel.margin() +
           2 * panel.frameWidth() + 8;
}

} // namespace

void TkvStatusBar::FitInsertPanel()
{
    QLabel* panel = panels_[2];
    int width = kFixedPanelWidth;
    for (const char* text : kInsertTexts)
        width = std::max(width, WidthFor(*panel, QString::fromUtf8(text)));
    panel->setFixedWidth(width);
}

QLabel* TkvStatusBar::Panel(int index) const
{
    if (index < 0 || index >= kPanelCount)
        return nullptr;
    return panels_[static_cast<std::size_t>(index)];
}

QString TkvStatusBar::PanelText(int index) const
{
    QLabel* panel = Panel(index);
    return panel ? panel->text() : QString();
}

void TkvStatusBar::SetPanelText(int index, const QString& text)
{
    QLabel* panel = Panel(index);
    if (!panel)
        return;
    const QString shown = FileNameTextToDisplay(text);
    panel->setText(shown);
    // The caret's panel grows (once, not at each key) for a place it cannot hold, far into a line
    // of a gigabyte, rather than cut it.
    if (index == 0) {
        const int need = WidthFor(*panel, shown);
        if (need > panel->minimumWidth())
            panel->setFixedWidth(need);
    }
}

TkvTabSheet::TkvTabSheet(QWidget* owner) : TjxTBXTabSheet(owner) {}

void TkvTabSheet::UpdateStatus(int) {}

void TkvTabSheet::SetPanel(int index, const QString& text)
{
    if (statusBar_)
        statusBar_->SetPanelText(index, text);
}

void TkvTabSheet::ClearPanels(int part, int count)
{
    for (int panel = 0; panel < count; ++panel)
        if (part == uspAll || part == panel + 1)
            SetPanel(panel, QString());
}

void TkvTabSheet::FinishStatus(int part)
{
    if (StatusPartRunsActionStates(part) && MainHost)
        MainHost->UpdateActionStates();
}

void TkvTabSheet::SheetShown()
{
    UpdateStatus(uspAll);
}

void TkvTabSheet::showEvent(QShowEvent* event)
{
    TjxTBXTabSheet::showEvent(event);
    SheetShown();
}

TkvEditorSheet::TkvEditorSheet(QWidget* owner) : TkvTabSheet(owner) {}

void TkvEditorSheet::SetOem(bool value)
{
    oem_ = value;
}

void TkvEditorSheet::ShowHighlighterInCombo(const TTxCustomHighlighter* highlighter)
{
    if (!highlighterCombo_)
        return;
    const int index = dmEditModule ? dmEditModule->IndexOfHighlighter(highlighter) : -1;
    int entry = 0;
    for (int i = 0; i < highlighterCombo_->count(); ++i) {
        if (highlighterCombo_->itemData(i).toInt() == index) {
            entry = i;
            break;
        }
    }
    if (index < 0)
        entry = 0;
    if (highlighterCombo_->count() > 0)
        highlighterCombo_->setCurrentIndex(entry);
}
