// The program's own message box TwKvMessage and the entry points that ask the user something:
// a message with a set of buttons, the same at a screen position, a number, a choice from a list.
// Every text here is shown, so it is a QString; a caller showing document text converts it
// from its code page first (AnsiToQString / BytesToQString).
#pragma once
#include "platform/Set.h"
#include "shared/kl_forms.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QStackedWidget;

enum TMessageBoxKind : uint8_t { mkWarning, mkError, mkInformation, mkConfirmation, mkCustom };

// In this order the buttons stand from left to right.
enum TMessageBoxButton {
    bnYes, bnNo, bnOk, bnCancel, bnAbort, bnRetry, bnIgnore, bnAll, bnNoToAll, bnYesToAll, bnHelp
};
using TMessageBoxButtons = TSet<TMessageBoxButton, 16>;

enum TMessageBoxMode : uint8_t {
    mmMessage, mmPassword, mmPasswordConfirm, mmPasswordChange, mmText, mmInteger, mmCheck, mmList
};

// Caption of every box; empty means the application's display name.
extern QString MessageBoxTitle;
// 1: buttons aligned to the right.
extern uint8_t MessageBoxButtonAlign;

// The kind's default headline in the language of TranslatorList.
QString MessageBoxDefaultHeadline(TMessageBoxKind kind);
// Icon index 0-4 for kind and mode, -1 for none.
int MessageBoxIconIndex(TMessageBoxKind kind, TMessageBoxMode mode);

class TwKvMessage : public TKelvraDialog {
    Q_OBJECT
public:
    explicit TwKvMessage(QWidget* owner = nullptr);

    void SetHelpContext(int context) { helpContext_ = context; }
    int HelpContext() const { return helpContext_; }
    void SetKind(TMessageBoxKind kind);
    TMessageBoxKind Kind() const { return kind_; }
    // Frees the old buttons and creates the new ones in bit order.
    void SetButtons(TMessageBoxButtons buttons);
    TMessageBoxButtons Buttons() const { return buttons_; }
    void SetMode(TMessageBoxMode mode);
    TMessageBoxMode Mode() const { return mode_; }
    void SetMessageText(const QString& text);
    void SetButtonAlign(uint8_t align);
    // The button Return presses, in place of the table's: for a question whose safe answer is
    // not the first button. Recreates the buttons.
    void SetDefaultButton(TMessageBoxButton button);
    // Lines under the message in a read-only view of a fixed size that scrolls (its rows as
    // MessageDetailRows gives them), and a question under it; the box then keeps one size, so
    // no number or length of lines pushes the question or the buttons out of sight.
    void SetDetails(const QStringList& lines, const QString& question);

    QLabel* pbIcon = nullptr;
    QStackedWidget* nbContent = nullptr;
    QLabel* txMessage = nullptr;
    QLabel* txPasswordMessage = nullptr;
    QLabel* txOldPassword = nullptr;
    QLineEdit* edOldPassword = nullptr;
    QLabel* txPassword = nullptr;
    QLineEdit* edPassword = nullptr;
    QLabel* txPassword2 = nullptr;
    QLineEdit* edPassword2 = nullptr;
    QLabel* txParameterMessage = nullptr;
    QLabel* txParameter = nullptr;
    QLineEdit* edParameter = nullptr;
    QCheckBox* cbParameter = nullptr;
    QComboBox* cbParameterList = nullptr;
    QPlainTextEdit* meDetails = nullptr;
    QLabel* txQuestion = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* e) override;

private:
    void UpdateIcon();
    int helpContext_ = 0;
    TMessageBoxKind kind_ = mkInformation;
    TMessageBoxMode mode_ = mmMessage;
    TMessageBoxButtons buttons_;
    int defaultButton_ = -1; // -1: the table's
};

// Characters of the details view: columns of a row, rows in sight.
inline constexpr int kMessageDetailColumns = 64;
inline constexpr int kMessageDetailRows = 12;

// The rows that show the lines, none of them wider than columns: a line too long goes on in rows
// that begin with "\u21AA "; a run of lines holding nothing but blanks is one row
// "\u27E8leere Zeile\u27E9" or "\u27E8N leere Zeilen\u27E9"; control and invisible characters
// and the no-break space show as their code in "\u27E8\u27E9". Neither mark is a character of the
// ANSI code page, so no text converted from it can look like one.
QStringList MessageDetailRows(const QStringList& lines, int columns = kMessageDetailColumns);

// Builds a box without showing it; X and Y both at least 0 place it there, else centred.
std::unique_ptr<TwKvMessage> CreateMessageBox(const QString& headline, const QString& text,
                                              TMessageBoxMode mode, TMessageBoxKind kind,
                                              TMessageBoxButtons buttons, int helpContext,
                                              int x = -1, int y = -1);

int ShowMessageBox(const QString& headline, const QString& text, TMessageBoxKind kind,
                   TMessageBoxButtons buttons, int helpContext = 0);
int ShowMessageBoxAt(const QString& text, TMessageBoxKind kind, TMessageBoxButtons buttons,
                     int helpContext, int x, int y);
// The message, the lines in the details view, the question; Return presses defaultButton.
int ShowMessageBoxWithDetails(const QString& headline, const QString& text, const QStringList& details,
                              const QString& question, TMessageBoxKind kind, TMessageBoxButtons buttons,
                              TMessageBoxButton defaultButton);
int ShowMessageBoxEx(const QString& headline, const QString& text, TMessageBoxKind kind,
                     TMessageBoxButtons buttons, int helpContext, int x, int y);

// On "Ok" Value becomes the trimmed edit text as a number, decimal or "$" hexadecimal (0 when it
// is none).
bool AskIntegerBox(const QString& headline, const QString& text, const QString& caption,
                   int& value, int helpContext = 0);
// On "Ok" Index becomes the selected item's index (-1 when none).
bool ChooseFromListBox(const QString& headline, const QString& text,
                       const QString& caption, const QStringList& items, int& index,
                       int helpContext = 0);
