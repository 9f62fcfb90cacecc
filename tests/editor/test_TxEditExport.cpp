/*
 * Checks the HTML and RTF exporters: which part of a text they write, their property defaults, and
 * that file, clipboard and in-memory output agree. An exporter is given a highlighter, then lines
 * to export, and keeps the document until it is read with Output, saved or copied; without a
 * highlighter it produces nothing, so the tests set one before they expect a document. The
 * in-memory document is the yardstick for the other ways out. The clipboard test uses the
 * application's one clipboard and replaces its contents.
 */
#include "editor/TxExportHTML.h"
#include "editor/TxExportRTF.h"
#include "platform/ClipboardFormats.h"
#include "platform/CodePage.h"
#include "platform/Exception.h"
#include "tests/editor/ExportFixture.h"
#include "tests/support/TempDir.h"
#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <climits>
#include <initializer_list>
#include <string>
#include <gtest/gtest.h>

namespace {

// The RTF document's text after its header: tokens without codes come out as they are.
class ExportRange : public ::testing::Test {
protected:
    void SetUp() override
    {
        TFont f;
        f.SetColor(clBlack);
        rtf.SetFont(&f);
        rtf.SetHighlighter(&hl);
    }
    // Cuts the document behind the header's last token, "\fs20 " with its 6 characters, and drops
    // the closing brace: size - (at + 6) - 1 gives the 7. If the token isn't found the whole
    // document is returned, so a failure shows it.
    std::string Body(const TStrings* lines, TBufferCoord start, TBufferCoord end)
    {
        rtf.ExportLineRange(lines, start, end);
        const std::string doc = rtf.Output();
        const std::size_t at = doc.find("\\fs20 ");
        return at == std::string::npos ? doc : doc.substr(at + 6, doc.size() - at - 7);
    }

    TTxWordSyntax hl;
    TTxExporterRTF rtf;
    TStringList lines{"alpha beta", "gamma", "delta epsilon"};
};

TEST_F(ExportRange, ExportsExactlyTheRangeWithABreakAfterEachLine)
{
    struct Row {
        TBufferCoord start, end;
        std::string body;
    };
    const Row rows[] = {
        {{3, 1}, {6, 1}, "pha\r\n\\par "},
        {{7, 1}, {3, 3}, "beta\r\n\\par gamma\r\n\\par de\r\n\\par "},
        {{1, 1}, {INT_MAX, INT_MAX}, "alpha beta\r\n\\par gamma\r\n\\par delta epsilon\r\n\\par "},
        // Positions beyond a line's end or the last line are clamped.
        {{2, 2}, {99, 99}, "amma\r\n\\par delta epsilon\r\n\\par "},
        {{-5, 2}, {99, 2}, "gamma\r\n\\par "},
        {{1, 0}, {2, 1}, "a\r\n\\par "},
    };
    for (const Row& r : rows)
        EXPECT_EQ(Body(&lines, r.start, r.end), r.body) << r.start.CharPos << "," << r.start.LineNo;
}

TEST_F(ExportRange, EmptyRangesExportNothing)
{
    const TStringList empty;
    const struct {
        const TStrings* lines;
        TBufferCoord start, end;
    } rows[] = {
        {nullptr, {1, 1}, {9, 9}},
        {&empty, {1, 1}, {9, 9}},
        {&lines, {1, 4}, {9, 9}},   // start after the last line
        {&lines, {1, 3}, {9, 2}},   // end before start
        {&lines, {4, 2}, {4, 2}},   // one line, nothing between
        {&lines, {5, 2}, {3, 2}},
    };
    for (const auto& r : rows) {
        rtf.ExportLineRange(r.lines, r.start, r.end);
        EXPECT_EQ(rtf.OutputSize(), 0);
    }
    rtf.SetHighlighter(nullptr);
    rtf.ExportAllLines(&lines);
    EXPECT_EQ(rtf.OutputSize(), 0);
}

TEST_F(ExportRange, HighlighterGoneClearsTheReference)
{
    // On the heap so that it can be deleted while the exporter still refers to it.
    auto* h = new TTxWordSyntax;
    rtf.SetHighlighter(h);
    delete h;
    EXPECT_EQ(rtf.Highlighter(), nullptr);
    rtf.ExportAllLines(&lines);
    EXPECT_EQ(rtf.OutputSize(), 0);
}

TEST(ExportProperties, DefaultsTitleFontAndBackground)
{
    TTxExporterHTML e;
    EXPECT_EQ(e.Title(), "Untitled");
    EXPECT_EQ(e.Color(), clWindow);
    EXPECT_EQ(e.ClipboardFormatId(), "HTML Format");
    e.SetTitle("");
    EXPECT_EQ(e.Title(), "Untitled");

    TFont big;
    big.SetName("Arial");
    big.SetSize(20);
    e.SetFont(&big);
    EXPECT_EQ(e.Font().Name(), "Arial");
    // A null font brings back the default font instead of keeping Arial.
    e.SetFont(nullptr);
    EXPECT_EQ(e.Font().Name(), "Courier New");
    EXPECT_EQ(e.Font().Size(), 10);
    EXPECT_EQ(e.Font().Color(), clWindowText);

    // The whitespace background becomes the document colour, in either order of setting.
    TTxWordSyntax hl;
    hl.space->SetBackground(clYellow);
    e.SetHighlighter(&hl);
    EXPECT_EQ(e.Color(), clWindow);
    e.SetUseBackground(true);
    EXPECT_EQ(e.Color(), clYellow);
    TTxExporterRTF r;
    r.SetUseBackground(true);
    r.SetHighlighter(&hl);
    EXPECT_EQ(r.Color(), clYellow);
}

TEST(ExportFile, WritesTheDocumentAndRaisesWhenItCannot)
{
    TTxWordSyntax hl;
    TTxExporterRTF rtf;
    rtf.SetHighlighter(&hl);
    const TStringList lines{"begin 1"};
    rtf.ExportAllLines(&lines);
    TempDir dir;
    rtf.WriteToFile(dir.File("a.rtf"));
    EXPECT_EQ(TempDir::Read(dir.File("a.rtf")), rtf.Output());
    EXPECT_THROW(rtf.WriteToFile(dir.File("missing/a.rtf")), EFileError);
    // On Linux this device can be opened but every write fails for want of space, so the error
    // must come from writing, while the missing folder above already fails on opening.
    EXPECT_THROW(rtf.WriteToFile("/dev/full"), EFileError);
}

// Large enough that a streaming export writes the document in several pieces.
TEST(ExportFile, ExportToFileGivesTheBytesOfTheWholeDocument)
{
    TTxWordSyntax hl;
    TStringList lines;
    // Each line has at least 70 bytes, about 5 MB in all, and holds characters that HTML and RTF
    // must escape as well as bytes above 127.
    for (int i = 0; i < 70000; ++i)
        lines.Add("begin <a & \"b\"> end \xE4\x81 {x\\y} " + std::to_string(i) + std::string(40, 'z'));
    TTxExporterHTML page;
    TTxExporterHTML fragment;
    fragment.SetCreateHTMLFragment(true);
    TTxExporterHTML clipboardForm;
    TTxExporterRTF rtf;
    page.SetUseTextOutput(true);
    fragment.SetUseTextOutput(true);
    TempDir dir;
    for (TTxCustomExporter* e : std::initializer_list<TTxCustomExporter*>{&page, &fragment, &clipboardForm, &rtf}) {
        e->SetHighlighter(&hl);
        e->ExportAllLines(&lines);
        const std::string whole = e->Output();
        // The return value is the number of bytes in the file.
        EXPECT_EQ(e->ExportAllLinesToFile(&lines, dir.File("a")), static_cast<long long>(whole.size()));
        EXPECT_TRUE(TempDir::Read(dir.File("a")) == whole) << e->ClipboardFormatId();
        EXPECT_THROW(e->ExportAllLinesToFile(&lines, "/dev/full"), EFileError);
        EXPECT_THROW(e->ExportAllLinesToFile(&lines, dir.File("missing/a")), EFileError);
    }
}

TEST(ExportClipboard, CopiesCarryTheFormatTheWebFormAndPlainText)
{
    TTxWordSyntax hl;
    const TStringList lines{"begin \xE4", "x"};
    QClipboard* cb = QGuiApplication::clipboard();

    TTxExporterHTML html;
    html.SetHighlighter(&hl);
    html.ExportAllLines(&lines);
    html.PutOnClipboard();
    const QMimeData* md = cb->mimeData();
    ASSERT_TRUE(md);
    const QByteArray named = md->data(NamedClipboardFormatMime("HTML Format"));
    // The named format is the document plus one zero byte at its end.
    EXPECT_EQ(named.toStdString(), html.Output() + std::string(1, '\0'));
    EXPECT_TRUE(md->data("text/html").startsWith("<?xml"));
    // The web form leaves out the description that opens the named format, so it starts with the
    // XML line and is shorter by that fixed length.
    EXPECT_EQ(md->data("text/html").size(), html.OutputSize() - TTxExporterHTML::kDescriptionLength);
    EXPECT_EQ(md->text(), QString::fromUtf8("begin ä\nx\n"));

    TTxExporterRTF rtf;
    rtf.SetHighlighter(&hl);
    rtf.ExportAllLines(&lines);
    rtf.PutOnClipboard();
    // Fetched again, because the object read before may be gone once the clipboard has new
    // contents.
    md = cb->mimeData();
    EXPECT_EQ(md->data("text/rtf").toStdString(), rtf.Output());
    EXPECT_EQ(md->data("application/rtf").toStdString(), rtf.Output());
    EXPECT_EQ(md->text(), QString::fromUtf8("begin ä\nx\n"));

    // As text the document itself is the plain text.
    rtf.SetUseTextOutput(true);
    rtf.ExportAllLines(&lines);
    rtf.PutOnClipboard();
    EXPECT_EQ(QStringToAnsi(cb->mimeData()->text()), rtf.Output());
    EXPECT_FALSE(cb->mimeData()->hasFormat("text/rtf"));
}

}  // namespace
