// Message and input boxes: button sets and their keys, headlines, number and list input.
#include "shared/kl_msgbx.h"

#include "platform/Strings.h"
#include "tests/shared/test_kl_forms.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTextBlock>
#include <QTextCursor>
#include <gtest/gtest.h>

namespace {
// Lets the tables below give a button set as a plain number, one bit per button. Bit 1 is Ja, 2
// Nein, 4 Ok and 8 Abbrechen, so 11 = 8 + 2 + 1 is Ja, Nein and Abbrechen.
TMessageBoxButtons Set(uint64_t bits) { return TMessageBoxButtons::FromBits(bits); }

// findChildren lists the buttons in child order, which is the order they were created in and not
// their place on screen; positions need a check of their own.
QStringList Captions(const TwKvMessage& box)
{
    QStringList out;
    for (auto* b : box.pnButtons->findChildren<QPushButton*>())
        out << b->text();
    return out;
}
} // namespace

// Esc falls back through the set: Cancel if there is one (11, 12, 523), else No (3), else a lone
// Ok (4). With none of these it leaves the box unanswered, as for 96 = 64 + 32.
TEST(MessageBox, ButtonSetsAnswerEnterAndEsc)
{
    struct Case {
        uint64_t set;
        int key;
        int expected;
    } cases[] = {
        {3, Qt::Key_Return, mrYes},   {3, Qt::Key_Escape, mrNo},
        {11, Qt::Key_Escape, mrCancel}, {11, Qt::Key_Return, mrYes},
        {4, Qt::Key_Escape, mrOk},    {4, Qt::Key_Return, mrOk},
        {523, Qt::Key_Escape, mrCancel},
        {12, Qt::Key_Escape, mrCancel},  // Ok + Cancel: Cancel answers Esc, not Ok
        {96, Qt::Key_Escape, mrNone},    // Retry + Ignore: no cancel button, Esc does nothing
    };
    for (const auto& c : cases) {
        // No row expects -1, so a box that never ran the script fails the comparison below.
        int got = -1;
        ScriptedModal script([&](QDialog& d) { return got = AnswerWithKey(d, c.key); });
        int r = ShowMessageBox("Kopf", "Text", mkConfirmation, Set(c.set));
        EXPECT_EQ(got, c.expected) << "set " << c.set << " key " << c.key;
        // The modal result has to reach the caller unchanged.
        EXPECT_EQ(r, got);
    }
}

// The set is Ja and Nein without Abbrechen, yet closing gives mrCancel, not the mrNo that Esc
// gives for the same set. Callers must therefore be ready for mrCancel even when they offered no
// such button.
TEST(MessageBox, ClosingByTheFrameGivesCancel)
{
    ScriptedModal script([](QDialog& d) {
        // QDialog turns a close into a rejection only while it is visible, so the box is shown
        // first.
        d.show();
        d.close();
        return d.result();
    });
    EXPECT_EQ(ShowMessageBox("", "Text", mkInformation, Set(3)), mrCancel);
}

TEST(MessageBox, ButtonsInBitOrderRightAligned)
{
    // 523 | 1024 sets the bits 1, 2, 8, 512 and 1024, and the captions must come in that order.
    // The 7 is the help context checked further down.
    auto box = CreateMessageBox("", "Text", mmMessage, mkConfirmation, Set(523 | 1024), 7);
    EXPECT_EQ(Captions(*box), QStringList({"&Ja", "&Nein", "Abbrechen", "Ja alle", "&Hilfe"}));
    box->show();
    auto buttons = box->pnButtons->findChildren<QPushButton*>();
    QPushButton* last = buttons.back();
    // QRect::right() is left + width - 1, hence the + 1 here and in the gap below. The last button
    // ends 16 pixels before the panel's edge, and neighbours stand 8 apart.
    EXPECT_EQ(box->pnButtons->width() - (last->geometry().right() + 1), 16);
    EXPECT_EQ(buttons[1]->geometry().left() - (buttons[0]->geometry().right() + 1), 8);
    EXPECT_EQ(last->property("helpContext").toInt(), 7);
    // Setting a new set frees the old buttons.
    box->SetButtons(Set(4));
    // The old buttons must be gone as children at once: one that was merely hidden, or still
    // waiting for deleteLater, would be listed here as well.
    EXPECT_EQ(Captions(*box), QStringList({"Ok"}));
}

TEST(MessageBox, HeadlinesAndIconsByKind)
{
    // The last row casts 7, which is none of the named kinds: it takes the headline "Information"
    // but, unlike mkInformation, no icon (-1).
    struct Case {
        int kind;
        const char* headline;
        int iconInMessageMode;
    } cases[] = {
        {mkWarning, "Warnung", 0},         {mkError, "Fehler", 1},
        {mkInformation, "Information", 2}, {mkConfirmation, "Bestätigung", 3},
        {mkCustom, "Nachricht", -1},       {7, "Information", -1},
    };
    for (const auto& c : cases) {
        auto kind = static_cast<TMessageBoxKind>(c.kind);
        auto box = CreateMessageBox("", "x", mmMessage, kind, Set(4), 0);
        EXPECT_EQ(box->Headline().toStdString(), c.headline);
        EXPECT_EQ(MessageBoxIconIndex(kind, mmMessage), c.iconInMessageMode);
    }
    // Outside message mode the mode picks the icon: mkCustom, which has none in message mode, gets
    // 4 for a password and 3 for a list.
    EXPECT_EQ(MessageBoxIconIndex(mkCustom, mmPassword), 4);
    EXPECT_EQ(MessageBoxIconIndex(mkCustom, mmList), 3);
    // A headline from the caller wins over the one of the kind, here "Fehler".
    EXPECT_EQ(CreateMessageBox("Eigener Kopf", "x", mmMessage, mkError, Set(4), 0)->Headline(),
              "Eigener Kopf");
}

// The window manager's frame counts: a box at the bottom-right corner keeps its buttons on screen.
TEST(MessageBox, PositionedBoxStaysInsideWorkAreaFrameIncluded)
{
    const QRect area = KvWorkAreaAt(QPoint(0, 0));
    for (QMargins frame : {QMargins(), QMargins(4, 24, 4, 4)}) {
        // This override is global and outlives the boxes, so it is reset after the loop; otherwise
        // later tests would place their boxes with the last frame.
        KvFrameMarginsForTest = frame;
        // Just 10 pixels from the right edge the box cannot fit and is moved left, while its y,
        // which does fit, stays as asked.
        auto right = CreateMessageBox("", "x", mmMessage, mkInformation, Set(4), 0, area.right() - 10, area.top() + 20);
        // x() of a window counts from the outer edge of its frame but width() leaves the frame
        // out, so both side margins are added. The area's edge is left + width because right() is
        // one pixel less.
        EXPECT_EQ(right->x() + frame.left() + right->width() + frame.right(), area.left() + area.width());
        EXPECT_EQ(right->y(), area.top() + 20);
        auto corner = CreateMessageBox("", "x", mmMessage, mkInformation, Set(4), 0, area.right() - 80, area.bottom() - 100);
        EXPECT_EQ(corner->y() + frame.top() + corner->height() + frame.bottom(), area.top() + area.height())
            << frame.top();
        // Placed over the screen's middle, the frame is centred with the box.
        auto centred = CreateMessageBox("", "x", mmMessage, mkInformation, Set(4), 0);
        // With 4 pixels of frame on each side the box starts 4 further left than without a frame.
        EXPECT_EQ(centred->x(), area.left() + (area.width() - centred->width() - frame.left() - frame.right()) / 2);
    }
    KvFrameMarginsForTest.reset();
}

TEST(MessageBox, DetailRowsMarkBlankLinesWrapsAndHiddenCharacters)
{
    const QString open = QString(QChar(0x27E8)), close = QString(QChar(0x27E9)), on = QString(QChar(0x21AA)) + " ";
    // Rows are cut at 10 characters and the wrap mark counts: a continued row has 2 for the arrow
    // and its blank, leaving 8, so 20 characters split into 10, 8 and 2. A run of blank lines
    // becomes one row with its count, whatever blanks or tabs they hold. A hidden character inside
    // text shows as its hex code; "a\tb\x7F" grows to exactly 10 and is not wrapped.
    struct Case {
        QStringList lines;
        QStringList rows;
    } cases[] = {
        {{"a", "", "  ", "\t ", "b"}, {"a", open + "3 leere Zeilen" + close, "b"}},
        {{" "}, {open + "leere Zeile" + close}},
        {{"0123456789ab"}, {"0123456789", on + "ab"}},
        {{"0123456789abcdefghij"}, {"0123456789", on + "abcdefgh", on + "ij"}},
        {{"a\tb\x7F", QString("x") + QChar(0xA0) + "y"}, {"a" + open + "09" + close + "b" + open + "7F" + close,
                                                        "x" + open + "A0" + close + "y"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MessageDetailRows(c.lines, 10), c.rows) << c.lines.join('|').toStdString();
}

// A question whose lines would not fit: the box keeps its size, every row fits the view's width,
// the command after a run of blank lines is in sight, the question and the buttons too, and
// "Nein" answers Return.
TEST(MessageBox, DetailsStayInABoundedViewUnderAQuestionThatStaysInSight)
{
    const QStringList few = {"/bin/echo Projekt wird gebaut", "/usr/bin/touch /tmp/x"};
    QStringList many = {"/bin/echo Projekt wird gebaut"};
    for (int i = 0; i < 300; ++i)
        many << "  ";
    // The 3000 colons offer no blank to break at, so the row has to be cut inside the run.
    many << "/usr/bin/touch /tmp/x" << QString(3000, ':') + " touch /tmp/y";
    QSize fewSize;
    // The short list goes first because its size is the measure for the long one.
    for (const QStringList* lines : std::initializer_list<const QStringList*>{&few, &many}) {
        for (int key : {Qt::Key_Return, Qt::Key_Escape}) {
            int answer = -1;
            ScriptedModal script([&](QDialog& d) {
                auto& box = dynamic_cast<TwKvMessage&>(d);
                d.show();
                // The layout has to settle before sizes and positions are read.
                QApplication::processEvents();
                if (lines == &few)
                    fewSize = d.size();
                EXPECT_EQ(d.size(), fewSize) << "the lines do not change the size";
                EXPECT_LE(d.height(), 600);
                EXPECT_LE(d.width(), 800);
                QPlainTextEdit* view = box.meDetails;
                EXPECT_TRUE(view->isVisible() && view->isReadOnly());
                EXPECT_TRUE(box.txQuestion->isVisible());
                EXPECT_EQ(box.txQuestion->text(), "Wollen Sie sie ausführen?");
                for (QWidget* w : QList<QWidget*>{box.txQuestion, view, box.pnButtons})
                    EXPECT_TRUE(d.rect().contains(QRect(w->mapTo(&d, QPoint(0, 0)), w->size()))) << w->objectName().toStdString();
                EXPECT_EQ(view->horizontalScrollBar()->maximum(), 0) << "nothing past the right edge";
                const QFontMetrics fm(view->font());
                bool touchInSight = false;
                // Each row is measured by itself, since a scroll bar range of 0 would also result
                // if the view wrapped the text or hid the bar.
                for (QTextBlock b = view->document()->firstBlock(); b.isValid(); b = b.next()) {
                    EXPECT_LE(fm.horizontalAdvance(b.text()), view->viewport()->width()) << b.text().size();
                    if (b.text() == "/usr/bin/touch /tmp/x")
                        touchInSight = view->viewport()->rect().contains(view->cursorRect(QTextCursor(b)));
                }
                EXPECT_TRUE(touchInSight);
                // A mark is set apart from the text around it.
                for (QTextBlock b = view->document()->firstBlock(); b.isValid(); b = b.next()) {
                    // Looks at the first fragment of a row, so it covers marks at the start of a
                    // row; the next test checks one in the middle.
                    const bool marked = b.text().startsWith(QChar(0x27E8)) || b.text().startsWith(QChar(0x21AA));
                    EXPECT_EQ(b.begin().fragment().charFormat().fontItalic(), marked) << b.text().size();
                }
                // The key comes last because it closes the box, and the checks above need it
                // shown.
                answer = AnswerWithKey(d, key);
                return answer;
            });
            // bnNo moves the default: for the same set 3 without it, Return answers mrYes.
            ShowMessageBoxWithDetails("Kopf", "Das Projekt führt folgende Befehle aus:", *lines,
                                      "Wollen Sie sie ausführen?", mkConfirmation, Set(3), bnNo);
            EXPECT_EQ(answer, mrNo) << key;
        }
    }
    // Every character of the long line is there, wrapped.
    QString shown = MessageDetailRows(many).join("").remove(QString(QChar(0x21AA)) + " ");
    // Joined again without the arrows, the rows give back the whole line, so wrapping may not
    // swallow the blank before "touch".
    EXPECT_TRUE(shown.contains(QString(3000, ':') + " touch /tmp/y"));
}

// Lines by the hundred thousand: each row inserted into the shown view laid it out again, which
// grew with the rows before it (500000 lines took minutes). The view takes the rows in one step,
// marks still set apart.
TEST(MessageBox, ManyDetailLinesReachTheViewInOneStep)
{
    QStringList lines;
    for (int i = 0; i < 3000; ++i)
        lines << QString("sh /p/%1.sh").arg(i) << "a\tb";
    TwKvMessage box;
    // Counting change signals instead of time keeps the check independent of the machine's speed;
    // inserting row by row would give thousands.
    QSignalSpy changes(box.meDetails, &QPlainTextEdit::textChanged);
    box.SetDetails(lines, "Frage");
    EXPECT_LE(changes.count(), 2);
    const QStringList rows = MessageDetailRows(lines);
    ASSERT_EQ(box.meDetails->document()->blockCount(), rows.size());
    EXPECT_EQ(box.meDetails->toPlainText(), rows.join('\n'));
    // The last row is "a", the mark for the tab, then "b": just the mark may be italic, not the
    // whole row.
    const QTextBlock last = box.meDetails->document()->lastBlock();
    QStringList italic;
    for (auto it = last.begin(); !it.atEnd(); ++it)
        if (it.fragment().charFormat().fontItalic())
            italic << it.fragment().text();
    EXPECT_EQ(italic, QStringList{QString(QChar(0x27E8)) + "09" + QChar(0x27E9)});
    box.SetDetails({"x"}, "Frage");
    EXPECT_EQ(box.meDetails->toPlainText(), "x") << "set again, the view shows only the new lines";
}

// OK succeeds with any text: what is no number gives 0, not an error and not the old value. A
// leading $ means hexadecimal, so $1F is 31, and $ffffffff wraps to -1 as a signed 32-bit value.
TEST(AskIntegerBox, OkTakesTrimmedNumberCancelKeepsValue)
{
    struct Case {
        QString edit;
        int answer;
        bool result;
        int value;
    } cases[] = {
        {" 12 ", mrOk, true, 12},   // blanks come in by pasting
        {"", mrOk, true, 0},
        {"1x", mrOk, true, 0},
        {"-3", mrOk, true, -3},
        {" $1F ", mrOk, true, 31},
        {"$ffffffff", mrOk, true, -1},
        {"$G", mrOk, true, 0},
        {"99", mrCancel, false, 41},
    };
    for (const auto& c : cases) {
        QString shown;
        ScriptedModal script([&](QDialog& d) {
            auto& box = dynamic_cast<TwKvMessage&>(d);
            shown = box.edParameter->text();
            // setText goes past the filter for typed keys, as pasting does, so blanks and letters
            // reach the conversion.
            box.edParameter->setText(c.edit);
            return c.answer;
        });
        // No OK row expects 41, so a value left untouched cannot pass for a converted one.
        int value = 41;
        EXPECT_EQ(AskIntegerBox("Kopf", "Text", "&Zeile:", value), c.result) << c.edit.toStdString();
        EXPECT_EQ(value, c.value) << c.edit.toStdString();
        EXPECT_EQ(shown, "41");
    }
}

// The letter and the blank are dropped and Backspace takes the 2 away: 4, 42, 4, 47.
TEST(AskIntegerBox, TypedLettersAreDropped)
{
    QString text;
    QString label;
    ScriptedModal script([&](QDialog& d) {
        auto& box = dynamic_cast<TwKvMessage&>(d);
        box.show();
        box.edParameter->setFocus();
        box.edParameter->clear();
        PressKey(box, Qt::Key_A, "a");
        PressKey(box, Qt::Key_4, "4");
        PressKey(box, Qt::Key_Space, " ");
        PressKey(box, Qt::Key_2, "2");
        PressKey(box, Qt::Key_Backspace, "\b");   // a control character passes
        PressKey(box, Qt::Key_7, "7");
        // Read before Return, which closes the box with the result handed back below.
        text = box.edParameter->text();
        label = box.txParameter->text();
        PressKey(box, Qt::Key_Return);
        return box.result();
    });
    int value = 0;
    EXPECT_TRUE(AskIntegerBox("", "Text", "&Zeile:", value));
    EXPECT_EQ(text, "47");
    EXPECT_EQ(label, "&Zeile:");
    EXPECT_EQ(value, 47);
}

TEST(ChooseFromListBox, OkGivesSelectionCancelKeepsIndex)
{
    const QStringList items{"eins", "zwei", "drei"};
    // -2 is no index a combo box reports, as -1 already means no selection.
    int shownIndex = -2;
    ScriptedModal script([&](QDialog& d) {
        auto& box = dynamic_cast<TwKvMessage&>(d);
        shownIndex = box.cbParameterList->currentIndex();
        EXPECT_FALSE(box.cbParameterList->isEditable());
        box.cbParameterList->setCurrentIndex(2);
        return mrOk;
    });
    int index = 1;
    EXPECT_TRUE(ChooseFromListBox("", "Text", "&Liste:", items, index));
    EXPECT_EQ(shownIndex, 1);
    EXPECT_EQ(index, 2);

    // Declared while the first script still exists; the newest one answers the next box.
    ScriptedModal none([](QDialog& d) {
        dynamic_cast<TwKvMessage&>(d).cbParameterList->setCurrentIndex(-1);
        return mrOk;
    });
    // OK without a selection still counts as success, so a caller must check for -1 before using
    // the index.
    EXPECT_TRUE(ChooseFromListBox("", "Text", "&Liste:", items, index));
    EXPECT_EQ(index, -1);

    ScriptedModal cancel([](QDialog&) { return mrCancel; });
    // Setting 0 tells a kept index from the -1 the step before left behind.
    index = 0;
    EXPECT_FALSE(ChooseFromListBox("", "Text", "&Liste:", items, index));
    EXPECT_EQ(index, 0);
}

