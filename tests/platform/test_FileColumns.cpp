// File names as lists and tool tips show them.
#include "platform/FileColumns.h"
#include <QTextDocument>
#include <gtest/gtest.h>

// A name that turns the text after it around ("rlo" U+202E "txt.exe" shows as "rloexe.txt")
// shows its bytes instead, as control bytes do; the characters next to those controls stay.
TEST(FileColumns, ControlsAndBidirectionalControlsShowAsTheirBytes)
{
    struct Case {
        const char* name;
        const char* shown;
    } cases[] = {
        {"rlo\xE2\x80\xAEtxt.exe", "rlo\\xE2\\x80\\xAEtxt.exe"},
        {"a\xE2\x80\xAA" "b\xE2\x80\xAB" "c\xE2\x80\xAC" "d\xE2\x80\xAD", "a\\xE2\\x80\\xAAb\\xE2\\x80\\xABc\\xE2\\x80\\xACd\\xE2\\x80\\xAD"},
        {"\xE2\x81\xA6" "i\xE2\x81\xA7" "j\xE2\x81\xA8" "k\xE2\x81\xA9", "\\xE2\\x81\\xA6i\\xE2\\x81\\xA7j\\xE2\\x81\\xA8k\\xE2\\x81\\xA9"},
        {"nah\xE2\x80\xA7\xE2\x80\xAF.txt", "nah\xE2\x80\xA7\xE2\x80\xAF.txt"},
        {"tab\there\x7F", "tab\\x09here\\x7F"},
        {"kaputt\xE2\x80.txt", "kaputt\\xE2\\x80.txt"},
        {"\xC3\xA4rger \xD7\x90.txt", "\xC3\xA4rger \xD7\x90.txt"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FileNameToDisplay(c.name).toStdString(), c.shown) << c.name;
        const QString decoded = QString::fromUtf8(c.name);
        if (decoded.toUtf8() == c.name) { // a name decoded already shows alike
            EXPECT_EQ(FileNameTextToDisplay(decoded), FileNameToDisplay(c.name)) << c.name;
        }
    }
}

// A tool tip takes text that looks like markup for markup: the name shows as it is.
TEST(FileColumns, AToolTipShowsTheNameNotMarkup)
{
    for (const char* name : {"/d/n<script>alert(1)<.script>.zz9", "<b>fett</b> & co", "rlo\xE2\x80\xAEtxt.exe"}) {
        QTextDocument shown;
        shown.setHtml(FileNameToolTip(name));
        EXPECT_EQ(shown.toPlainText(), FileNameToDisplay(name)) << name;
    }
}
