#include "platform/Exception.h"
#include "components/MPHexEditor.h"
#include "tests/support/TempDir.h"
#include <QApplication>
#include <QDir>
#include <QImage>
#include <QKeyEvent>
#include <gtest/gtest.h>
#include <sstream>
#include <unistd.h>

namespace {

void Press(TMPHexEditor& hex, Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier, const QString& text = {})
{
    QKeyEvent e(QEvent::KeyPress, key, mods, text);
    QApplication::sendEvent(&hex, &e);
}

void LoadBytes(TMPHexEditor& hex, const std::string& bytes)
{
    std::istringstream in(bytes);
    hex.LoadFromStream(in);
}

TEST(HexEditorTest, FindStaysInsideTheRange)
{
    TMPHexEditor hex;
    EXPECT_EQ(hex.Find("A", 1, false, 0, 100), -1); // empty data
    LoadBytes(hex, "xxabyyAB");
    const struct {
        const char* what;
        bool ignoreCase;
        int first, last, found;
    } cases[] = {
        {"AB", true, 0, 7, 2},   {"AB", false, 0, 7, 6},  {"AB", false, 0, 100, 6}, // last clamped
        {"AB", false, 0, 6, -1}, {"ab", false, 3, 7, -1}, {"yA", false, 0, 7, 5},
        {"Bz", false, 0, 7, -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(hex.Find(c.what, 2, c.ignoreCase, c.first, c.last), c.found)
            << c.what << " " << c.first << ".." << c.last;
}

TEST(HexEditorTest, ModifiedNeedsDataOrAnExistingFile)
{
    TempDir dir;
    TMPHexEditor hex;
    EXPECT_FALSE(hex.Modified());
    hex.SetDataSize(3);
    EXPECT_TRUE(hex.Modified());
    EXPECT_TRUE(hex.IsChanged(1));
    hex.SetDataSize(0);
    EXPECT_FALSE(hex.Modified()); // changed, but empty and no file

    const std::string file = dir.Write("b.bin", "ab");
    hex.LoadFromFile(file);
    EXPECT_FALSE(hex.Modified());
    hex.SetDataSize(0);
    EXPECT_TRUE(hex.Modified()); // its file exists
    hex.SetModified(false);
    EXPECT_FALSE(hex.Modified());
    EXPECT_THROW(hex.SetData(0, 0x41), EListError);
}

// Undo and redo that come back to the saved data make them unmodified again; an edit after
// undo that passes the saved point, or a forced mark, leaves no way back.
TEST(HexEditorTest, UndoAndRedoKnowTheSavedPoint)
{
    TMPHexEditor hex;
    LoadBytes(hex, "abc");
    hex.SetData(0, 'x');
    EXPECT_TRUE(hex.Modified());
    hex.Undo();
    EXPECT_FALSE(hex.Modified());
    hex.Redo();
    EXPECT_TRUE(hex.Modified());
    hex.SetModified(false);
    hex.Undo();
    EXPECT_TRUE(hex.Modified());
    hex.Redo();
    EXPECT_FALSE(hex.Modified());

    hex.Undo();
    hex.SetData(1, 'y'); // the saved "xbc" is gone from redo
    hex.Undo();
    EXPECT_TRUE(hex.Modified());
    EXPECT_EQ(hex.Bytes(), "abc");

    hex.SetModified(false);
    hex.SetModified(true);
    hex.SetData(0, 'z');
    hex.Undo();
    EXPECT_TRUE(hex.Modified());

    // The second nibble of a byte typed across a save is a change of its own.
    LoadBytes(hex, std::string("\x00", 1));
    hex.SetSelStart(0);
    hex.SetSelEnd(0);
    Press(hex, Qt::Key_A, Qt::NoModifier, "a");
    hex.SetModified(false);
    Press(hex, Qt::Key_5, Qt::NoModifier, "5");
    EXPECT_EQ(hex.Bytes(), "\xA5");
    EXPECT_TRUE(hex.Modified());
    hex.Undo();
    EXPECT_EQ(hex.Bytes(), "\xA0");
    EXPECT_FALSE(hex.Modified());

    // A saved point that falls off the bounded history is gone too.
    LoadBytes(hex, "a");
    for (int i = 0; i < 1001; ++i)
        hex.SetData(0, static_cast<uint8_t>('b' + i % 2));
    while (hex.CanUndo())
        hex.Undo();
    EXPECT_TRUE(hex.Modified());
}

TEST(HexEditorTest, TypingNibblesInsertAndUndo)
{
    TMPHexEditor hex;
    LoadBytes(hex, std::string("\x00\x11\x22", 3));
    hex.SetSelStart(1);
    hex.SetSelEnd(1);
    Press(hex, Qt::Key_A, Qt::NoModifier, "a");
    Press(hex, Qt::Key_5, Qt::NoModifier, "5");
    EXPECT_EQ(hex.Bytes(), std::string("\x00\xA5\x22", 3)); // overwrite mode
    EXPECT_EQ(hex.SelEnd(), 2);
    Press(hex, Qt::Key_Insert);
    EXPECT_TRUE(hex.InsertMode());
    Press(hex, Qt::Key_F, Qt::NoModifier, "f");
    Press(hex, Qt::Key_F, Qt::NoModifier, "f");
    EXPECT_EQ(hex.Bytes(), std::string("\x00\xA5\xFF\x22", 4));
    ASSERT_TRUE(hex.CanUndo());
    hex.Undo();
    EXPECT_EQ(hex.Bytes(), std::string("\x00\xA5\x22", 3));
    hex.Undo();
    EXPECT_EQ(hex.Bytes(), std::string("\x00\x11\x22", 3));
    EXPECT_TRUE(hex.CanRedo());
    hex.Redo();
    EXPECT_EQ(hex.Bytes(), std::string("\x00\xA5\x22", 3));

    hex.SetSelStart(0);
    Press(hex, Qt::Key_Right, Qt::ShiftModifier);
    EXPECT_EQ(hex.SelStart(), 0);
    EXPECT_EQ(hex.SelEnd(), 2);
    EXPECT_EQ(hex.SelCount(), 3);
}

// Undo puts the caret and selection back where they were before the change, the append
// position (behind the last byte) included; a half-typed byte goes with its step.
TEST(HexEditorTest, UndoRestoresTheSelectionBeforeTheChange)
{
    const struct {
        const char* what;
        int selStart, selEnd; // before the change; 2 is the append position
        bool inChars;
        const char* typed; // empty: Backspace
    } cases[] = {
        {"typed at the append position", 2, 2, false, "41"},
        {"Backspace at the append position", 2, 2, false, ""},
        {"a selection typed over", 1, 0, true, "x"},
        {"a byte typed over", 1, 1, false, "41"},
    };
    for (const auto& c : cases) {
        TMPHexEditor hex;
        LoadBytes(hex, "ab");
        hex.SetInCharField(c.inChars);
        if (c.selStart == 2)
            Press(hex, Qt::Key_End, Qt::ControlModifier);
        else {
            hex.SetSelStart(c.selStart);
            hex.SetSelEnd(c.selEnd);
        }
        if (!*c.typed)
            Press(hex, Qt::Key_Backspace);
        for (const char* t = c.typed; *t; ++t)
            Press(hex, Qt::Key(QChar(*t).toUpper().unicode()), Qt::NoModifier, QString(QChar(*t)));
        ASSERT_NE(hex.Bytes(), "ab") << c.what;
        hex.Undo();
        EXPECT_EQ(hex.Bytes(), "ab") << c.what;
        EXPECT_EQ(hex.SelStart(), c.selStart) << c.what;
        EXPECT_EQ(hex.SelEnd(), c.selEnd) << c.what;
    }

    // Undoing the first nibble of an appended byte: the next digit starts a new byte there.
    TMPHexEditor hex;
    LoadBytes(hex, "ab");
    Press(hex, Qt::Key_End, Qt::ControlModifier);
    Press(hex, Qt::Key_4, Qt::NoModifier, "4");
    hex.Undo();
    EXPECT_EQ(hex.SelEnd(), 2);
    Press(hex, Qt::Key_1, Qt::NoModifier, "1");
    EXPECT_EQ(hex.Bytes(), "ab\x10");
}

TEST(HexEditorTest, KeyEventsComeFirstAndCanConsume)
{
    TMPHexEditor hex;
    LoadBytes(hex, "ab");
    hex.SetInCharField(true);
    int downs = 0;
    hex.OnKeyDown = [&](TObject*, uint16_t& key, TShiftState) {
        ++downs;
        if (key == VK_DELETE)
            key = 0;
    };
    hex.OnKeyPress = [](TObject*, char& ch) { ch = ch == 'x' ? 'Y' : ch; };
    Press(hex, Qt::Key_X, Qt::NoModifier, "x");
    EXPECT_EQ(hex.Bytes(), "Yb");
    hex.SetInsertMode(true);
    Press(hex, Qt::Key_Delete);
    EXPECT_EQ(hex.Bytes(), "Yb");
    EXPECT_EQ(downs, 2);
}

TEST(HexEditorTest, SavesEveryByteAndPaintsALargeFile)
{
    TempDir dir;
    TMPHexEditor hex;
    std::string bytes(5 * 1024 * 1024, '\0');
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<char>(i * 7);
    LoadBytes(hex, bytes);
    hex.resize(600, 300);
    QImage image(hex.viewport()->size(), QImage::Format_RGB32);
    hex.viewport()->render(&image); // only the visible rows
    const std::string file = dir.File("out.bin");
    hex.SaveToFile(file);
    EXPECT_EQ(TempDir::Read(file), bytes);
    EXPECT_THROW(hex.SaveToFile(dir.File("missing/out.bin")), EFileError);
    // A folder in the way: the rename fails, and the temporary file beside it is removed.
    QDir(QString::fromStdString(dir.Path())).mkpath("folder/inside");
    EXPECT_THROW(hex.SaveToFile(dir.File("folder")), EFileError);
    EXPECT_EQ(QDir(QString::fromStdString(dir.Path())).entryList(QDir::Files | QDir::Hidden).size(), 1);
    std::ostringstream out;
    hex.SaveToStream(out);
    EXPECT_EQ(out.str().size(), bytes.size());
}

TEST(HexEditorTest, SavingAFileWithASecondHardLinkKeepsTheLink)
{
    TempDir dir;
    const std::string file = dir.Write("a.bin", "old");
    ASSERT_EQ(link(file.c_str(), dir.File("b.bin").c_str()), 0);
    TMPHexEditor hex;
    LoadBytes(hex, "new bytes");
    hex.SaveToFile(file);
    EXPECT_EQ(TempDir::Read(dir.File("b.bin")), "new bytes");
}

} // namespace

// Ctrl+Z takes a byte change back; Ctrl+Y and Ctrl+Shift+Z both bring it again.
TEST(HexEditorTest, CtrlYRedoesAsCtrlShiftZDoes)
{
    for (Qt::KeyboardModifiers redo : {Qt::KeyboardModifiers(Qt::ControlModifier),
                                       Qt::KeyboardModifiers(Qt::ControlModifier | Qt::ShiftModifier)}) {
        const Qt::Key key = redo & Qt::ShiftModifier ? Qt::Key_Z : Qt::Key_Y;
        TMPHexEditor hex;
        LoadBytes(hex, "ab");
        hex.SetData(0, 'X');
        Press(hex, Qt::Key_Z, Qt::ControlModifier);
        ASSERT_EQ(hex.Bytes(), "ab");
        Press(hex, key, redo);
        EXPECT_EQ(hex.Bytes(), "Xb") << (redo & Qt::ShiftModifier ? "Ctrl+Shift+Z" : "Ctrl+Y");
        EXPECT_FALSE(hex.CanRedo());
    }
}

// Upper and lower case pair up in the code page the view shows: in OEM, 0x84 "ä" and 0x8E "Ä";
// in ANSI those bytes are no letters, and 0xE4 "ä" pairs with 0xC4 "Ä".
TEST(HexEditorTest, FindIgnoresCaseInTheShownCodePage)
{
    const struct {
        bool oem;
        const char* data;
        const char* what;
        int found;
    } cases[] = {
        {true, "x\x8E" "y", "\x84", 1},
        {true, "x\xC4y", "\xE4", -1},
        {false, "x\xC4y", "\xE4", 1},
        {false, "x\x8E" "y", "\x84", -1},
    };
    for (const auto& c : cases) {
        TMPHexEditor hex;
        hex.Font().SetCharset(c.oem ? OEM_CHARSET : ANSI_CHARSET);
        LoadBytes(hex, c.data);
        EXPECT_EQ(hex.Find(c.what, 1, true, 0, 2), c.found) << (c.oem ? "oem " : "ansi ") << int(c.found);
    }
}

// Growing empty data puts the caret on the first byte, so the first bytes typed overwrite the
// zeros rather than append behind them; every selection event reports the offsets it is about,
// the append position included.
TEST(HexEditorTest, NewDataTakeTypingAtTheStartAndEventsSeeTheCaret)
{
    TMPHexEditor hex;
    QString seen;
    hex.OnSelectionChanged = [&](TObject*) { seen = QString("%1-%2").arg(hex.SelStart()).arg(hex.SelEnd()); };
    auto type = [&](const char* digits) {
        for (const char* d = digits; *d; ++d)
            Press(hex, Qt::Key(Qt::Key_0 + (*d - '0')), Qt::NoModifier, QString(QChar(*d)));
    };
    hex.SetDataSize(1024);
    EXPECT_EQ(seen, "0-0");
    type("41");
    ASSERT_EQ(hex.DataSize(), 1024);
    EXPECT_EQ(hex.Data(0), 0x41);
    EXPECT_EQ(seen, "1-1");

    Press(hex, Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(seen, "1024-1024");
    type("42");
    ASSERT_EQ(hex.DataSize(), 1025);
    EXPECT_EQ(hex.Data(1024), 0x42);
    EXPECT_EQ(seen, "1025-1025");

    hex.SetDataSize(0);
    EXPECT_EQ(seen, "-1--1");
    hex.SetDataSize(4);
    EXPECT_EQ(seen, "0-0");
}
