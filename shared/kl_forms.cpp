// The shared dialog look, placement and modal runner.
#include "shared/kl_forms.h"

#include <QApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMainWindow>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

// Gives dialogs a common look of headline, content and button row, works out where a window goes
// on the screen, and runs it modally. A dialog is filled first and placed second, because placing
// measures its contents; KvShowModal comes last. Placement clamps the window, expected frame
// included, into a work area and leaves a helper on it that corrects the position after it shows.
// Enter and Esc act by clicking a row button, and a button with a result ends the dialog through
// done(), whose value KvShowModal returns. A set KvModalHook takes the place of exec().
TKvModalHook KvModalHook;

QPoint KvCenteredPos(const QRect& over, const QSize& size)
{
    // 416x339 over 800x600 at (100,100) gives (292,230): 261 / 2 is cut to 130. A size larger than
    // the rectangle starts before its edge, so callers clamp afterwards.
    return {over.left() + (over.width() - size.width()) / 2,
            over.top() + (over.height() - size.height()) / 2};
}

QPoint KvClampToWorkArea(const QRect& window, const QRect& workArea)
{
    int x = window.left();
    int y = window.top();
    // Adds left and width because QRect::right() is one less than that sum. A 400 wide window at
    // 1800 in an area from 0 to 1920 moves to 1520; one that ends exactly at 1920 stays.
    if (x + window.width() > workArea.left() + workArea.width())
        x = workArea.left() + workArea.width() - window.width();
    if (y + window.height() > workArea.top() + workArea.height())
        y = workArea.top() + workArea.height() - window.height();
    // Last, so that a window larger than the work area keeps its title bar on screen.
    if (x < workArea.left())
        x = workArea.left();
    if (y < workArea.top())
        y = workArea.top();
    return {x, y};
}

std::optional<QMargins> KvFrameMarginsForTest;

QMargins KvFrameMargins(const QWidget* window)
{
    if (KvFrameMarginsForTest)
        return *KvFrameMarginsForTest;
    auto margins = [](const QWidget* w) {
        // A frame of 816x639 at (100,100) around contents of 800x600 at (108,131) gives margins 8,
        // 31, 8, 8.
        const QRect f = w->frameGeometry(), g = w->geometry();
        return QMargins(g.left() - f.left(), g.top() - f.top(), f.right() - g.right(), f.bottom() - g.bottom());
    };
    if (window && window->isVisible())
        return margins(window);
    const QWidget* main = KvMainWindow();
    return main && main != window ? margins(main) : QMargins();
}

namespace {

// Clamps its window again once the window manager has framed it; the frame arrives a little
// after the window shows, so it looks twice and then goes.
class FrameClamp : public QObject {
public:
    static constexpr const char* Name = "kvFrameClamp";

    FrameClamp(QWidget* window, const QRect& area) : QObject(window), window_(window), area_(area)
    {
        setObjectName(Name);
        window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::Show) {
            // The zero timer runs once control is back in the event loop, after the show event has
            // been handled. Both timers have this object as context, so deleting it cancels them.
            QTimer::singleShot(0, this, [this] { Clamp(); });
            QTimer::singleShot(150, this, [this] {
                Clamp();
                deleteLater();
            });
        }
        return false;
    }

private:
    void Clamp()
    {
        const QRect frame = window_->frameGeometry();
        // A frame already inside the area is left where it is, so nothing jumps in the usual case.
        if (!area_.contains(frame))
            window_->move(KvClampToWorkArea(frame, area_));
    }
    QWidget* window_;
    QRect area_;
};

} // namespace

void KvPlaceInWorkArea(QWidget* window, const QPoint& frameTopLeft, const QRect& workArea, int inset)
{
    const QRect area = workArea.adjusted(inset, inset, -inset, -inset);
    // size() leaves the frame out, while move() places the frame's corner of a top-level window,
    // so the margins are added before clamping.
    const QSize outer = window->size().grownBy(KvFrameMargins(window));
    window->move(KvClampToWorkArea(QRect(frameTopLeft, outer), area));
    // No meta-object of its own, so it is found by name.
    for (QObject* old : window->findChildren<QObject*>(FrameClamp::Name, Qt::FindDirectChildrenOnly))
        delete old;
    // An older helper would still clamp to its old area, so it is deleted first and a window
    // carries one at most. The window owns it, so a window that never shows takes it along.
    new FrameClamp(window, area);
}

QWidget* KvMainWindow()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (qobject_cast<QMainWindow*>(w) && w->isVisible())
            return w;
    return nullptr;
}

QRect KvWorkAreaAt(const QPoint& pos)
{
    QScreen* screen = QGuiApplication::screenAt(pos);
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    // Without any screen a fixed rectangle keeps the placement arithmetic going.
    return screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
}

int KvShowModal(QDialog& dialog)
{
    if (KvModalHook)
        return KvModalHook(dialog);
    return dialog.exec();
}

void KvWhiteGround(QWidget* widget)
{
    // A plain child widget does not paint its own background; with this it fills itself with the
    // Window colour set below.
    widget->setAutoFillBackground(true);
    QPalette pal = widget->palette();
    pal.setColor(QPalette::Window, Qt::white);
    for (QPalette::ColorRole ink : {QPalette::WindowText, QPalette::Text})
        pal.setColor(ink, Qt::black);
    widget->setPalette(pal);
}

TKelvraDialog::TKelvraDialog(QWidget* owner) : QDialog(owner)
{
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setSizeGripEnabled(false);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    pnTop = new QWidget(this);
    pnTop->setObjectName("pnTop");
    KvWhiteGround(pnTop);
    pnTop->setMinimumHeight(41);
    auto* topLayout = new QHBoxLayout(pnTop);
    topLayout->setContentsMargins(12, 6, 12, 6);
    txHeadline = new QLabel(pnTop);
    txHeadline->setObjectName("txHeadline");
    txHeadline->setWordWrap(true);
    txHeadline->setTextFormat(Qt::PlainText); // headlines name files and addresses
    txHeadline->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    QFont bold = txHeadline->font();
    bold.setBold(true);
    txHeadline->setFont(bold);
    topLayout->addWidget(txHeadline, 1);
    outer->addWidget(pnTop);

    auto bevel = [this]() {
        auto* line = new QFrame(this);
        line->setFrameShape(QFrame::HLine);
        line->setFrameShadow(QFrame::Sunken);
        return line;
    };
    outer->addWidget(bevel());

    pnContent = new QWidget(this);
    pnContent->setObjectName("pnContent");
    contentLayout_ = new QVBoxLayout(pnContent);
    contentLayout_->setContentsMargins(12, 10, 12, 10);
    outer->addWidget(pnContent, 1);

    outer->addWidget(bevel());

    pnButtons = new QWidget(this);
    pnButtons->setObjectName("pnButtons");
    pnButtons->setMinimumHeight(41);
    buttonLayout_ = new QHBoxLayout(pnButtons);
    // Right-aligned row: 8 px between buttons, the last 16 px before the right edge.
    buttonLayout_->setContentsMargins(8, 8, 16, 8);
    buttonLayout_->setSpacing(8);
    // The stretch stays the first item and takes up spare width, so buttons added later line up at
    // the right in the order they were added.
    buttonLayout_->addStretch(1);
    outer->addWidget(pnButtons);
}

void TKelvraDialog::SetHeadline(const QString& text)
{
    txHeadline->setText(text);
}

QString TKelvraDialog::Headline() const
{
    return txHeadline->text();
}

QPushButton* TKelvraDialog::AddButton(const QString& caption, int modalResult, bool isDefault,
                                      bool isCancel)
{
    auto* b = new QPushButton(caption, pnButtons);
    b->setMinimumWidth(75);
    // Push buttons in a QDialog are auto-default otherwise, and the focused one would take over
    // the default mark from the button chosen here.
    b->setAutoDefault(false);
    b->setProperty("modalResult", modalResult);
    // The first button flagged as default or cancel keeps that role until ClearButtons; later
    // flags are ignored.
    if (isDefault && !defaultButton_) {
        defaultButton_ = b;
        b->setDefault(true);
    }
    if (isCancel && !cancelButton_)
        cancelButton_ = b;
    if (modalResult != mrNone)
        connect(b, &QPushButton::clicked, this, [this, modalResult]() { done(modalResult); });
    buttonLayout_->addWidget(b);
    return b;
}

void TKelvraDialog::AddOkCancel()
{
    AddButton("Ok", mrOk, true, false);
    AddButton("Abbrechen", mrCancel, false, true);
}

void TKelvraDialog::ClearButtons()
{
    // Both are reset before the buttons die, so the key handling finds no dead pointer and
    // AddButton can assign the roles anew. Pointers handed out by AddButton earlier are invalid
    // after this.
    defaultButton_ = nullptr;
    cancelButton_ = nullptr;
    for (QPushButton* b : pnButtons->findChildren<QPushButton*>(Qt::FindDirectChildrenOnly)) {
        buttonLayout_->removeWidget(b);
        delete b;
    }
}

void TKelvraDialog::PlaceOverMainWindow()
{
    adjustSize();
    QWidget* main = KvMainWindow();
    QRect over = main ? main->frameGeometry() : KvWorkAreaAt(QCursor::pos());
    QPoint p = KvCenteredPos(over, size().grownBy(KvFrameMargins(this)));
    // The centre of the main window picks the screen, so a window straddling two screens gets its
    // dialog on the one holding its middle.
    KvPlaceInWorkArea(this, p, KvWorkAreaAt(over.center()));
}

void TKelvraDialog::PlaceAt(const QPoint& topLeft)
{
    adjustSize();
    KvPlaceInWorkArea(this, topLeft, KvWorkAreaAt(topLeft));
}

void TKelvraDialog::keyPressEvent(QKeyEvent* e)
{
    // Enter on the number pad arrives with KeypadModifier and still counts as plain.
    const bool plain = e->modifiers() == Qt::NoModifier ||
                       (e->modifiers() == Qt::KeypadModifier && e->key() == Qt::Key_Enter);
    if (plain && e->key() == Qt::Key_Escape) {
        // Esc only closes when there is a cancel button; it then acts as that button.
        if (cancelButton_ && cancelButton_->isEnabled() && cancelButton_->isVisibleTo(this))
            cancelButton_->click();
        // The key stops here even without a usable cancel button, since QDialog would answer Esc
        // with reject().
        return;
    }
    if (plain && (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter)) {
        auto* focused = qobject_cast<QPushButton*>(focusWidget());
        // A focused button of the row goes before the default one: after tabbing to the cancel
        // button, Enter cancels.
        QPushButton* target = focused && focused->parentWidget() == pnButtons ? focused : defaultButton_;
        if (target && target->isEnabled() && target->isVisibleTo(this))
            target->click();
        return;
    }
    QDialog::keyPressEvent(e);
}

void TKelvraDialog::reject()
{
    // QDialog's own reject() would end with 0, which is mrNone here.
    done(mrCancel);
}
