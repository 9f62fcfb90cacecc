// The find and replace dialog: the components TKvFindDialog and TKvReplaceDialog that keep the
// texts, options and histories, and the form TwKvSearchReplace they show for one call.
// The search and replace texts and the histories are document text: bytes in the code page of
// the document being searched (Windows-1252, or CP850 with SetOem). The headline is a QString.
#pragma once
#include "platform/Set.h"
#include "platform/Strings.h"
#include "shared/kl_forms.h"

#include <QObject>
#include <QString>
#include <string>

class QCheckBox;
class QComboBox;
class QLabel;
class QRadioButton;

enum TKvFindReplaceOption {
    froMatchCase, froWholeWord, froBackwards, froEntireScope, froSelectedOnly, froReplaceAll,
    froPrompt, froMacros
};
using TKvFindReplaceOptions = TSet<TKvFindReplaceOption, 8>;

// Every "\n" (backslash, n) becomes CR LF. Bytes in, bytes out.
std::string ExpandLineBreakMacro(const std::string& text);
// Newest first: an entry equal to the text without regard to case goes, the text comes to the top.
// An empty text leaves the history alone.
void AddToSearchHistory(TStrings& history, const std::string& text);

class TwKvSearchReplace : public TKelvraDialog {
    Q_OBJECT
public:
    explicit TwKvSearchReplace(QWidget* owner = nullptr);

    // 0 find (the replace controls hidden), 1 replace.
    void SetVariant(int variant);
    void SetOptions(TKvFindReplaceOptions options, TKvFindReplaceOptions disabled);
    // The options the controls show (without froReplaceAll and froMacros).
    TKvFindReplaceOptions ControlOptions() const;

    QLabel* imIcon = nullptr;
    QLabel* txFindText = nullptr;
    QComboBox* cbFindText = nullptr;
    QLabel* txReplaceText = nullptr;
    QComboBox* cbReplaceText = nullptr;
    QLabel* txOptions = nullptr;
    QCheckBox* cbMatchCase = nullptr;
    QCheckBox* cbWholeWord = nullptr;
    QCheckBox* cbPrompt = nullptr;
    QCheckBox* cbMacros = nullptr;
    QLabel* txDirection = nullptr;
    QWidget* pnDirection = nullptr;
    QRadioButton* rbDown = nullptr;
    QRadioButton* rbUp = nullptr;
    QLabel* txArea = nullptr;
    QWidget* pnArea = nullptr;
    QRadioButton* rbWholeText = nullptr;
    QRadioButton* rbSelectedText = nullptr;
    QLabel* txStart = nullptr;
    QWidget* pnStart = nullptr;
    QRadioButton* rbCursor = nullptr;
    QRadioButton* rbTop = nullptr;
    QPushButton* btOk = nullptr;
    QPushButton* btReplaceAll = nullptr;
    QPushButton* btCancel = nullptr;

protected:
    // The search text takes the focus selected, so typing replaces the old one.
    void showEvent(QShowEvent* e) override;
};

class TKvFindReplaceDialog : public QObject {
    Q_OBJECT
public:
    const std::string& FindText() const { return findText_; }
    void SetFindText(const std::string& s) { findText_ = s; }
    const QString& Headline() const { return headline_; }
    void SetHeadline(const QString& s) { headline_ = s; }
    const std::string& ReplaceText() const { return replaceText_; }
    void SetReplaceText(const std::string& s) { replaceText_ = s; }
    TKvFindReplaceOptions Options() const { return options_; }
    void SetOptions(TKvFindReplaceOptions o) { options_ = o; }
    TKvFindReplaceOptions DisabledOptions() const { return disabledOptions_; }
    void SetDisabledOptions(TKvFindReplaceOptions o) { disabledOptions_ = o; }
    TStringList& FindHistory() { return findHistory_; }
    TStringList& ReplaceHistory() { return replaceHistory_; }
    int Variant() const { return variant_; }
    // The code page the texts are in: the OEM one (CP850) for an OEM document.
    bool Oem() const { return oem_; }
    void SetOem(bool oem) { oem_ = oem; }

    // Shows the dialog; true when the user confirmed, and then texts, options and histories
    // hold the answer. Cancel changes nothing.
    bool Execute();

protected:
    TKvFindReplaceDialog(QObject* owner, int variant, QString headline);

private:
    std::string findText_;
    QString headline_;
    std::string replaceText_;
    int variant_;
    bool oem_ = false;
    TKvFindReplaceOptions options_{froPrompt};
    TKvFindReplaceOptions disabledOptions_;
    TStringList findHistory_;
    TStringList replaceHistory_;
};

class TKvFindDialog : public TKvFindReplaceDialog {
    Q_OBJECT
public:
    explicit TKvFindDialog(QObject* owner = nullptr);
};

class TKvReplaceDialog : public TKvFindReplaceDialog {
    Q_OBJECT
public:
    explicit TKvReplaceDialog(QObject* owner = nullptr);
};
