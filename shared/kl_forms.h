// TKelvraDialog: the base of the modal dialogs with the shared look (white headline panel,
// content between two bevel lines, button row), their placement and the modal runner.
// Every text these take is shown, so it is a QString.
#pragma once
#include <QDialog>
#include <QMargins>
#include <functional>
#include <optional>
#include <string>

class QLabel;
class QPushButton;
class QVBoxLayout;
class QHBoxLayout;
class QFrame;

// Modal results as the dialogs hand them back.
enum TModalResult : int {
    mrNone = 0,
    mrOk = 1,
    mrCancel = 2,
    mrAbort = 3,
    mrRetry = 4,
    mrIgnore = 5,
    mrYes = 6,
    mrNo = 7,
    mrAll = 8,
    mrNoToAll = 9,
    mrYesToAll = 10,
};

// Centre of a size over a rectangle; divisions truncate.
QPoint KvCenteredPos(const QRect& over, const QSize& size);
// Moves a window so that it lies inside the work area: first back from the right and bottom
// edges, then forward to the left and top edges, so the title bar stays reachable.
QPoint KvClampToWorkArea(const QRect& window, const QRect& workArea);
// The frame the window manager draws around a top-level window: a shown window's own; before it
// shows, the main window's (one manager draws both), else none. Tests set one.
QMargins KvFrameMargins(const QWidget* window);
extern std::optional<QMargins> KvFrameMarginsForTest;
// Moves a top-level window so that its frame starts at frameTopLeft, clamped so that the whole
// frame lies inside the work area shrunk by inset on every side. Once the window shows and its
// real frame is known, it is clamped again if that frame pokes out.
void KvPlaceInWorkArea(QWidget* window, const QPoint& frameTopLeft, const QRect& workArea, int inset = 0);
// The application's main window (the first visible QMainWindow), or nullptr.
QWidget* KvMainWindow();
// The work area of the screen that holds the point (the primary screen when none does).
QRect KvWorkAreaAt(const QPoint& pos);

// A white ground with black text, the same in every theme (the shared look's headline panel and
// body): a theme's light text would vanish on it.
void KvWhiteGround(QWidget* widget);

// Every dialog of the shared library runs through here. Tests install a hook that plays the
// user's part (sets controls, presses keys) and returns the dialog's result.
using TKvModalHook = std::function<int(QDialog& dialog)>;
extern TKvModalHook KvModalHook;
int KvShowModal(QDialog& dialog);

class TKelvraDialog : public QDialog {
    Q_OBJECT
public:
    explicit TKelvraDialog(QWidget* owner = nullptr);

    void SetHeadline(const QString& text);
    QString Headline() const;

    // Button of the bottom row; clicking it closes with the result (mrNone keeps it open).
    QPushButton* AddButton(const QString& caption, int modalResult, bool isDefault = false,
                           bool isCancel = false);
    void AddOkCancel();
    void ClearButtons();
    QPushButton* DefaultButton() const { return defaultButton_; }
    QPushButton* CancelButton() const { return cancelButton_; }

    // Over the middle of the main window (else the screen), then clamped into the work area,
    // window frame included.
    void PlaceOverMainWindow();
    // The frame's top-left at a wanted point, clamped into the work area.
    void PlaceAt(const QPoint& topLeft);

    QWidget* pnTop = nullptr;
    QLabel* txHeadline = nullptr;
    QWidget* pnContent = nullptr;     // subclasses fill it
    QWidget* pnButtons = nullptr;

protected:
    void keyPressEvent(QKeyEvent* e) override;
    // Closing by the window frame (and reject()) gives mrCancel.
    void reject() override;

    QVBoxLayout* ContentLayout() const { return contentLayout_; }
    QHBoxLayout* ButtonLayout() const { return buttonLayout_; }

private:
    QVBoxLayout* contentLayout_ = nullptr;
    QHBoxLayout* buttonLayout_ = nullptr;
    QPushButton* defaultButton_ = nullptr;
    QPushButton* cancelButton_ = nullptr;
};
