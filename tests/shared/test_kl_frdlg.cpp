// Find and replace dialog: options to and from the controls, Replace All, histories, "\n".
#include "shared/kl_frdlg.h"

#include "platform/CodePage.h"
#include "shared/kl_msgbx.h"

#include "tests/shared/test_kl_forms.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <gtest/gtest.h>

namespace {
// The cast to a reference throws if the hook is handed some other dialog, so a script cannot go on
// with the wrong form.
TwKvSearchReplace& Form(QDialog& d) { return dynamic_cast<TwKvSearchReplace&>(d); }
} // namespace

TEST(ExpandLineBreakMacro, BackslashNBecomesCrLf)
{
    // Backslash and n are two characters here, replaced wherever they stand together. A backslash
    // before them does not protect them: \\n keeps its first backslash and the rest becomes CR LF.
    // A lone backslash at the end and a capital \N stay as they are.
    struct Case {
        std::string in, out;
    } cases[] = {
        {"a\\nb", "a\r\nb"},  {"\\n\\n", "\r\n\r\n"}, {"\\\\n", "\\\r\n"},
        {"x\\", "x\\"},       {"\\N", "\\N"},         {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ExpandLineBreakMacro(c.in), c.out) << c.in;
}

TEST(SearchHistory, NewestFirstWithoutDuplicatesRegardlessOfCase)
{
    TStringList h{"a", "b", "c", "foo", "d"};
    // "foo" in fourth place is the same entry without case, so it goes, and the new spelling "Foo"
    // takes the front. The others keep their order.
    AddToSearchHistory(h, "Foo");
    EXPECT_EQ(h.ToVector(), (std::vector<std::string>{"Foo", "a", "b", "c", "d"}));
    // 0xC4 and 0xE4 are Ä and ä in the Windows code page. A comparison that folds just A to Z
    // would keep both entries.
    AddToSearchHistory(h, "\xC4rger");   // ANSI umlauts compare without case too
    AddToSearchHistory(h, "\xE4RGER");
    EXPECT_EQ(h.ToVector(), (std::vector<std::string>{"\xE4RGER", "Foo", "a", "b", "c", "d"}));
    // An empty text is not recorded, so the count stays at the 6 entries listed above.
    AddToSearchHistory(h, "");
    EXPECT_EQ(h.Count(), 6);
}

TEST(FindReplaceDialog, ControlsShowOptionsAndGiveThemBack)
{
    TKvReplaceDialog dlg;
    // Options left out count as well: without froBackwards the search goes down, and without
    // froEntireScope it starts at the cursor.
    dlg.SetOptions({froMatchCase, froSelectedOnly, froPrompt});
    dlg.SetFindText("alt");
    dlg.SetReplaceText("neu");
    dlg.FindHistory().Add("x");
    bool shown[6] = {};
    QString caption;
    ScriptedModal script([&](QDialog& d) {
        auto& f = Form(d);
        shown[0] = f.cbMatchCase->isChecked();
        shown[1] = f.rbSelectedText->isChecked();
        shown[2] = f.rbDown->isChecked();
        shown[3] = f.rbCursor->isChecked();
        // The count of 1 is the "x" put into the history. The current text "alt" shows in the
        // field but is not added to the list on opening.
        shown[4] = f.cbFindText->currentText() == "alt" && f.cbFindText->count() == 1;
        shown[5] = f.cbReplaceText->currentText() == "neu";
        caption = f.windowTitle();
        f.cbMatchCase->setChecked(false);
        f.cbWholeWord->setChecked(true);
        f.rbUp->setChecked(true);
        f.rbTop->setChecked(true);
        f.cbFindText->setEditText("gesucht");
        return AnswerWithKey(d, Qt::Key_Return);
    });
    ASSERT_TRUE(dlg.Execute());
    for (bool s : shown)
        EXPECT_TRUE(s);
    EXPECT_EQ(caption, "Text ersetzen");
    // The four controls changed in the script show up as froMatchCase gone and froWholeWord,
    // froBackwards and froEntireScope added. froSelectedOnly and froPrompt come back because their
    // controls were left alone.
    EXPECT_EQ(dlg.Options(),
              TKvFindReplaceOptions({froWholeWord, froBackwards, froEntireScope, froSelectedOnly, froPrompt}));
    EXPECT_EQ(dlg.FindText(), "gesucht");
    // Confirming puts the text in front of the older entries. The replacement text goes into its
    // own history even though the user did not change it.
    EXPECT_EQ(dlg.FindHistory().ToVector(), (std::vector<std::string>{"gesucht", "x"}));
    EXPECT_EQ(dlg.ReplaceHistory().ToVector(), (std::vector<std::string>{"neu"}));
}

TEST(FindReplaceDialog, ReplaceAllWithoutPrompt)
{
    TKvReplaceDialog dlg;
    dlg.SetFindText("a");
    ScriptedModal script([](QDialog& d) {
        Form(d).cbPrompt->setChecked(false);
        Form(d).cbMatchCase->setChecked(true);
        d.show();
        Form(d).btReplaceAll->click();
        return d.result();
    });
    // Replace All closes the dialog with an answer that Execute also counts as confirmed. The
    // caller sees the difference by froReplaceAll in the options, which was not set before.
    ASSERT_TRUE(dlg.Execute());
    EXPECT_EQ(dlg.Options(), TKvFindReplaceOptions({froReplaceAll, froMatchCase}));
}

TEST(FindReplaceDialog, MacroBoxIsOfferedPerCallAndLineBreaksExpandAfterTheHistory)
{
    TKvReplaceDialog dlg;
    dlg.SetOptions({froPrompt, froMacros});
    // Both start with the opposite of what is expected, so the checks would fail if the script did
    // not run.
    bool visible = false, ticked = true;
    ScriptedModal script([&](QDialog& d) {
        visible = Form(d).cbMacros->isVisibleTo(&d);
        ticked = Form(d).cbMacros->isChecked();
        // Answering mrOk without closing the form is enough: Execute goes by the hook's return
        // value and then reads the controls.
        return int(mrOk);
    });
    ASSERT_TRUE(dlg.Execute());
    EXPECT_TRUE(visible);
    EXPECT_FALSE(ticked);
    // Not handed back, ticked or not: the caller offers the box on each call.
    EXPECT_EQ(dlg.Options(), TKvFindReplaceOptions({froPrompt}));

    // The first run removed froMacros from the options, so it has to be set again for the box to
    // be offered.
    dlg.SetOptions({froPrompt, froMacros});
    // Takes over the hook while the earlier script object still exists. Both objects clear the
    // hook when they go, so no script outlives the test.
    ScriptedModal tick([](QDialog& d) {
        Form(d).cbMacros->setChecked(true);
        Form(d).cbFindText->setEditText("a\\nb");
        Form(d).cbReplaceText->setEditText("c\\n");
        return int(mrOk);
    });
    ASSERT_TRUE(dlg.Execute());
    EXPECT_EQ(dlg.Options(), TKvFindReplaceOptions({froPrompt}));
    EXPECT_EQ(dlg.FindText(), "a\r\nb");
    EXPECT_EQ(dlg.ReplaceText(), "c\r\n");
    // The histories keep the text as typed, with backslash and n, while FindText and ReplaceText
    // hold the expanded bytes. An entry picked later is thus still readable and can be expanded
    // anew.
    EXPECT_EQ(dlg.FindHistory().First(), "a\\nb");
    EXPECT_EQ(dlg.ReplaceHistory().First(), "c\\n");
}

TEST(FindReplaceDialog, DisabledOptionsForceAndGreyTheirControls)
{
    TKvFindDialog dlg;
    dlg.SetOptions({froBackwards, froWholeWord, froPrompt});
    // Disabling works in two ways. Direction and origin are forced to one side: down although
    // froBackwards was set, and the top although froEntireScope was not. Whole word is merely
    // greyed and keeps its tick. The options handed back reflect this, with froBackwards dropped
    // and froEntireScope added.
    dlg.SetDisabledOptions({froBackwards, froEntireScope, froWholeWord});
    bool downForced = false, upOff = false, topForced = false, wordOff = false;
    ScriptedModal script([&](QDialog& d) {
        auto& f = Form(d);
        downForced = f.rbDown->isChecked() && !f.rbDown->isEnabled() && !f.rbUp->isEnabled();
        upOff = !f.rbUp->isChecked();
        topForced = f.rbTop->isChecked() && !f.rbCursor->isEnabled();
        wordOff = !f.cbWholeWord->isEnabled() && f.cbWholeWord->isChecked();
        return int(mrOk);
    });
    ASSERT_TRUE(dlg.Execute());
    EXPECT_TRUE(downForced);
    EXPECT_TRUE(upOff);
    EXPECT_TRUE(topForced);
    EXPECT_TRUE(wordOff);
    EXPECT_EQ(dlg.Options(), TKvFindReplaceOptions({froWholeWord, froEntireScope, froPrompt}));
}

TEST(FindReplaceDialog, FindVariantHidesReplacingAndClearsReplaceText)
{
    TKvFindDialog dlg;
    dlg.SetReplaceText("bleibt nicht");
    dlg.ReplaceHistory().Add("alt");
    EXPECT_EQ(dlg.Headline(), "Geben Sie das gewünschte Suchmuster ein.");
    bool hidden = false;
    QString caption;
    ScriptedModal script([&](QDialog& d) {
        auto& f = Form(d);
        // The script does not show the form, so isVisibleTo is used; isVisible would be false for
        // these controls whether they were hidden or not.
        hidden = !f.cbReplaceText->isVisibleTo(&d) && !f.btReplaceAll->isVisibleTo(&d) &&
                 !f.cbPrompt->isVisibleTo(&d) && !f.txReplaceText->isVisibleTo(&d);
        caption = f.windowTitle();
        f.cbFindText->setEditText("x");
        return int(mrOk);
    });
    ASSERT_TRUE(dlg.Execute());
    EXPECT_TRUE(hidden);
    EXPECT_EQ(caption, "Text Suchen");
    // The find dialog empties the replacement text on confirming but leaves its history alone, so
    // "alt" is still there.
    EXPECT_EQ(dlg.ReplaceText(), "");
    EXPECT_EQ(dlg.ReplaceHistory().ToVector(), std::vector<std::string>{"alt"});
    EXPECT_EQ(TKvReplaceDialog().Headline(), "Geben Sie das gewünschte Suchmuster und den Ersetzungstext ein.");
}

TEST(FindReplaceDialog, CancelChangesNothing)
{
    TKvReplaceDialog dlg;
    dlg.SetFindText("f");
    dlg.SetReplaceText("r");
    dlg.SetOptions({froMatchCase});
    dlg.FindHistory().Add("h");
    // Escape and the window frame are the two ways out tried here; -1 is no key and stands for the
    // frame. In both the edits made in the script must be thrown away, the histories included.
    for (int key : {int(Qt::Key_Escape), -1}) {
        ScriptedModal script([key](QDialog& d) {
            Form(d).cbFindText->setEditText("anders");
            Form(d).cbMatchCase->setChecked(false);
            if (key < 0) {
                d.show();
                d.close();   // by the window frame
                return d.result();
            }
            return AnswerWithKey(d, key);
        });
        EXPECT_FALSE(dlg.Execute());
        EXPECT_EQ(dlg.FindText(), "f");
        EXPECT_EQ(dlg.ReplaceText(), "r");
        EXPECT_EQ(dlg.Options(), TKvFindReplaceOptions({froMatchCase}));
        EXPECT_EQ(dlg.FindHistory().ToVector(), std::vector<std::string>{"h"});
        EXPECT_EQ(dlg.ReplaceHistory().Count(), 0);
    }
}

// The old text is selected on opening, so typing replaces it; what was typed reaches the caller
// as bytes of the document's code page and shows unchanged when the caller quotes it back.
TEST(FindReplaceDialog, TypedTextReplacesTheOldOneAndArrivesInTheDocumentCodePage)
{
    // Bytes such as "\xDF" "e" are written as two literals, because a hex escape runs on over
    // following hex digits and would swallow the e. ü is 0xFC in the ANSI rows and 0x81 in the OEM
    // row, and the euro sign is 0x80 in ANSI.
    struct Case {
        const char* name;
        bool oem;
        std::string oldText;
        QString typed;
        std::string bytes;
    } cases[] = {
        {"ansi", false, "Gr\xFC\xDF" "e", QString::fromUtf8("Größe 5 €"), "Gr\xF6\xDF" "e 5 \x80"},
        {"ansi-plain", false, "Gr\xFC\xDF" "e", "Hallo Welt", "Hallo Welt"},
        {"oem", true, "Gr\x81\xE1" "e", QString::fromUtf8("Größe"), "Gr\x94\xE1" "e"},
    };
    for (const auto& c : cases) {
        TKvFindDialog dlg;
        dlg.SetOem(c.oem);
        dlg.SetFindText(c.oldText);
        QString shownOld, selected;
        ScriptedModal script([&](QDialog& d) {
            auto& f = Form(d);
            d.show();
            shownOld = f.cbFindText->currentText();
            // A combo box with an editable field may report either itself or its line edit as
            // focused, so both are accepted.
            EXPECT_TRUE(d.focusWidget() == f.cbFindText || d.focusWidget() == f.cbFindText->lineEdit()) << c.name;
            selected = f.cbFindText->lineEdit()->selectedText();
            // Nothing is cleared first: the first key replaces the selected old text. Without the
            // selection the new text would be added to the old one.
            TypeText(d, c.typed);
            return AnswerWithKey(d, Qt::Key_Return);
        });
        ASSERT_TRUE(dlg.Execute()) << c.name;
        EXPECT_EQ(shownOld, QString::fromUtf8("Grüße")) << c.name;
        EXPECT_EQ(selected, shownOld) << c.name;
        EXPECT_EQ(dlg.FindText(), c.bytes) << c.name;
        EXPECT_EQ(dlg.FindHistory()[0], c.bytes) << c.name;

        // The box is built but not run. It turns the found bytes back into text with the same code
        // page, so a wrong page would show as changed umlauts.
        auto box = CreateMessageBox({}, "\"" + BytesToQString(dlg.FindText(), c.oem) + "\" wurde nicht gefunden.",
                                    mmMessage, mkInformation, {bnOk}, 0);
        EXPECT_EQ(box->txMessage->text(), "\"" + c.typed + "\" wurde nicht gefunden.") << c.name;
    }
}

// An earlier "alpha" is offered in the field's drop-down; typing "a" and confirming hands back
// "a", in each field of both dialogs.
TEST(FindReplaceDialog, TypedTextIsNeverCompletedFromTheHistory)
{
    struct Case {
        const char* name;
        bool replaceDialog;
        bool replaceField;
    } cases[] = {
        {"find dialog", false, false},
        {"replace dialog, find field", true, false},
        {"replace dialog, replace field", true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TKvFindDialog find;
        TKvReplaceDialog replace;
        // The two dialogs have different types, so one operand is cast to the common base and the
        // other then converts to it. dlg refers to the chosen object itself, not to a copy.
        TKvFindReplaceDialog& dlg = c.replaceDialog ? static_cast<TKvFindReplaceDialog&>(replace) : find;
        dlg.FindHistory().Add("alpha");
        dlg.ReplaceHistory().Add("alpha");
        dlg.SetFindText("alt");
        dlg.SetReplaceText("neu");
        QString shown;
        int offered = 0;
        ScriptedModal script([&](QDialog& d) {
            auto& f = Form(d);
            d.show();
            QComboBox* field = c.replaceField ? f.cbReplaceText : f.cbFindText;
            field->setFocus();
            field->lineEdit()->selectAll();
            offered = field->count();
            // Completion inside the field would turn the single "a" into "alpha", and Enter would
            // then confirm that.
            TypeText(d, "a");
            shown = field->currentText();
            return AnswerWithKey(d, Qt::Key_Return);
        });
        ASSERT_TRUE(dlg.Execute());
        EXPECT_EQ(offered, 1);
        EXPECT_EQ(shown, "a");
        EXPECT_EQ(c.replaceField ? dlg.ReplaceText() : dlg.FindText(), "a");
        // "a" is a new entry beside "alpha": the history compares whole texts, not beginnings.
        EXPECT_EQ((c.replaceField ? dlg.ReplaceHistory() : dlg.FindHistory()).ToVector(),
                  (std::vector<std::string>{"a", "alpha"}));
    }
}
