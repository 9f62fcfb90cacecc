// The print preview: one page of a print component drawn as a white sheet with a shadow on a
// dark background, scaled to the whole page, the page width or a percentage.
#pragma once
#include "editor/TxEdit.h"
#include "platform/Color.h"
#include "platform/Keys.h"
#include "platform/Object.h"
#include <QAbstractScrollArea>
#include <QPointer>
#include <functional>

class QLabel;
class QPainter;
class TTxEditPrint;

enum TTxPreviewScale { pscWholePage, pscPageWidth, pscUserScaled };

using TPreviewPageEvent = std::function<void(TObject* sender, int pageNumber)>;

class TTxEditPrintPreview : public QAbstractScrollArea, public TObject {
public:
    explicit TTxEditPrintPreview(QWidget* parent = nullptr);
    ~TTxEditPrintPreview() override;

    TBorderStyle BorderStyle() const { return borderStyle_; }
    void SetBorderStyle(TBorderStyle v);
    TColor Color() const { return color_; }
    void SetColor(TColor v);
    TColor PageBGColor() const { return pageBGColor_; }
    void SetPageBGColor(TColor v);
    // Forgotten by itself when the component is destroyed.
    TTxEditPrint* TxEditPrint() const;
    void SetTxEditPrint(TTxEditPrint* v);
    TTxPreviewScale ScaleMode() const { return scaleMode_; }
    void SetScaleMode(TTxPreviewScale v);
    int ScalePercent() const { return scalePercent_; }
    // Raises Exception for a percentage of 0 or less.
    void SetScalePercent(int v);
    bool ShowScrollHint() const { return showScrollHint_; }
    void SetShowScrollHint(bool v) { showScrollHint_ = v; }

    TNotifyEvent OnClick;
    TMouseEvent OnMouseDown;
    TMouseEvent OnMouseUp;
    TPreviewPageEvent OnPreviewPage;
    TNotifyEvent OnScaleChange;

    virtual void ScrollToX(int x);
    virtual void ScrollToY(int y);
    virtual void RefreshScrollBars();
    virtual void RecomputePageSize();

    void RefreshPreview();
    void ShowFirstPage();
    void ShowLastPage();
    void ShowNextPage();
    void ShowPreviousPage();
    void PrintDocument();
    int CountPages();

    int PageNumber() const { return pageNumber_; }
    int PageWidth() const { return pageWidth_; }
    int PageHeight() const { return pageHeight_; }
    int PageLeft() const { return pageLeft_; }
    int PageTop() const { return pageTop_; }
    int VirtualWidth() const { return virtualWidth_; }
    int VirtualHeight() const { return virtualHeight_; }
    int ScrollX() const { return scrollX_; }
    int ScrollY() const { return scrollY_; }
    int WheelRemainder() const { return wheelAccumulator_; }
    // The hint shown while the page thumb is dragged; empty when hidden.
    QString ScrollHintText() const;

    // Draws the preview as the window shows it, clipped to the rectangle.
    void PaintTo(QPainter& painter, const QRect& clip);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    int ClientWidth() const;
    int ClientHeight() const;
    void ShowPage(int page);
    void VerticalAction(int action);
    void HorizontalAction(int action);
    void SetBarValue(class QScrollBar* bar, int min, int max, int page, int value);
    void HideHint();

    TBorderStyle borderStyle_ = bsSingle;
    TColor color_ = clAppWorkSpace;
    TColor pageBGColor_ = clWhite;
    QPointer<QObject> printObject_;
    TTxEditPrint* print_ = nullptr;
    TTxPreviewScale scaleMode_ = pscUserScaled;
    int scalePercent_ = 100;
    bool showScrollHint_ = true;

    int virtualWidth_ = 0;
    int virtualHeight_ = 0;
    int pageLeft_ = 12;
    int pageTop_ = 12;
    int pageWidth_ = 0;
    int pageHeight_ = 0;
    int scrollX_ = 0;
    int scrollY_ = 0;
    int pageNumber_ = 1;
    int wheelAccumulator_ = 0;
    bool updatingBars_ = false;
    bool mousePressed_ = false;
    QLabel* hint_ = nullptr;
};
