// The link opener on a live editor: which presses and releases open a link, how links become
// URLs, the visited list, and hooks following the editor and highlighter.
#include "highlighters/TxURIOpener.h"
#include "editor/TxEditTextBuffer.h"
#include "highlighters/TxHighlighterURI.h"
#include "tests/support/EditorFixture.h"
#include <QCoreApplication>
#include <QMouseEvent>
#include <QUrl>
#include <gtest/gtest.h>

namespace {

using U = TTxURISyntax;

// Drives a link opener attached to a live editor and records what it would open. The mouse helpers
// call the editor's handler chains directly, the opener hooked into them decides whether a press
// and release make a click, and an accepted link reaches the recorder only once events are
// processed. A test therefore has to go through Opened() before it judges the result.
class URIOpener : public ::testing::Test {
protected:
    void SetUp() override
    {
        ShowWithTestFont(edit);
        edit.SetHighlighter(&syntax);
        edit.Lines()->SetText("see http://example.com/a now\nplain words only");
        opener.SetEditor(&edit);
        opener.SetURIHighlighter(&syntax);
        // Replacing the open action keeps every URL in the list as text. The list keeps growing
        // within a test, so a test that clicks several times clears it in between.
        opener.OpenUrl = [this](const QUrl& url) { opened.push_back(url.toString()); };
    }

    // Centre of the cell at a byte column of a line.
    QPoint At(int col, int line) const
    {
        const QPoint p = edit.ViewCoordToPixels(edit.BufferToView(TBufferCoord{col, line}));
        return p + QPoint(edit.CharWidth() / 2, edit.LineHeight() / 2);
    }
    // Ctrl and the left button are the defaults because that is the click that opens a link;
    // passing {} means no modifier.
    void Down(QPoint p, TShiftState s = TShiftState{ssCtrl}, TMouseButton b = mbLeft)
    {
        edit.KbdHandler().ExecuteMouseDown(&edit, b, s, p.x(), p.y());
    }
    void Up(QPoint p, TShiftState s = TShiftState{ssCtrl}, TMouseButton b = mbLeft)
    {
        edit.KbdHandler().ExecuteMouseUp(&edit, b, s, p.x(), p.y());
    }
    // Opening waits until the mouse handling is over.
    std::vector<QString> Opened()
    {
        // Without this the list would still be empty after a click that does open, and the checks
        // for nothing opened would prove nothing.
        QCoreApplication::processEvents();
        return opened;
    }

    // Members are destroyed in reverse order, so the opener goes while the editor and the
    // highlighter it is attached to still exist.
    TTxEdit edit;
    TTxURISyntax syntax;
    TTxURIOpener opener;
    std::vector<QString> opened;
};

TEST_F(URIOpener, CtrlClickOnLinkOpensItQueuedAndMarksItVisited)
{
    const QPoint p = At(10, 1);
    Down(p);
    // A release two pixels right and one down from the press still counts as a click.
    Up(p + QPoint(2, 1));
    EXPECT_TRUE(opened.empty()) << "opened inside the mouse handling";
    EXPECT_EQ(Opened(), std::vector<QString>{"http://example.com/a"});
    // The lookup ignores case: the link was clicked in lower case.
    EXPECT_TRUE(opener.IsVisited("HTTP://EXAMPLE.COM/A"));
}

TEST_F(URIOpener, ClicksThatMustNotOpen)
{
    const QPoint link = At(10, 1);
    struct Case {
        const char* what;
        std::function<void()> act;
    } cases[] = {
        {"plain click", [&] { Down(link, {}); Up(link, {}); }},
        {"drag", [&] { Down(link); Up(link + QPoint(5 + opener.ClickSlop, 0)); }},
        {"right button", [&] { Down(link, {ssCtrl}, mbRight); Up(link, {ssCtrl}, mbRight); }},
        {"not a link", [&] { Down(At(2, 2)); Up(At(2, 2)); }},
        {"double click", [&] { Down(link, {ssCtrl, ssDouble}); Up(link); }},
        {"release without a press", [&] { Up(link); }},
        {"gutter", [&] {
             // The last pixel column of the gutter, level with the link, so only the horizontal
             // position keeps it from being a hit.
             const QPoint g(edit.GutterWidth() - 1, link.y());
             Down(g);
             Up(g);
         }},
        {"inside a draggable selection (last: it leaves the text selected)", [&] {
             TTxEditorOptions o = edit.Options();
             o.Include(eoDragDropEditing);
             edit.SetOptions(o);
             edit.SelectAllText();
             Down(link);
             Up(link);
         }},
    };
    for (auto& c : cases) {
        // Draining the queue after each act charges a late opening to the case that caused it.
        c.act();
        EXPECT_TRUE(Opened().empty()) << c.what;
        opened.clear();
    }
}

TEST_F(URIOpener, ReleaseNearAnOldPressDoesNotOpen)
{
    const QPoint link = At(10, 1);
    Down(link);
    Up(link);
    // Shows that the first click did open; otherwise the empty results below could come from a
    // click that never worked.
    ASSERT_EQ(Opened().size(), 1u);
    opened.clear();
    Up(link); // no press since the last release
    EXPECT_TRUE(Opened().empty());
    Down(link);
    Down(At(2, 2), {}); // a later press that does not qualify disarms the first
    Up(link);
    EXPECT_TRUE(Opened().empty());
}

// Press and release come through the handler chains at the same point and without ssDouble, so
// they alone look like a valid click. Only the move or double-click event sent to the viewport in
// between can disarm the press.
TEST_F(URIOpener, DragAndDoubleClickOnTheViewportDisarm)
{
    const QPoint link = At(10, 1);
    const auto send = [&](QEvent::Type t, QPoint p) {
        QMouseEvent e(t, p, edit.viewport()->mapToGlobal(p), Qt::LeftButton, Qt::LeftButton, Qt::ControlModifier);
        QCoreApplication::sendEvent(edit.viewport(), &e);
    };
    Down(link);
    send(QEvent::MouseMove, link + QPoint(20, 0));
    Up(link);
    EXPECT_TRUE(Opened().empty()) << "drag away and back";
    Down(link);
    send(QEvent::MouseButtonDblClick, link);
    Up(link);
    EXPECT_TRUE(Opened().empty()) << "double click";
    Down(link);
    send(QEvent::MouseMove, link + QPoint(1, 1));
    Up(link);
    EXPECT_EQ(Opened().size(), 1u) << "a small wobble still clicks";
}

TEST_F(URIOpener, RealPressesAndReleasesOnTheViewport)
{
    // The editor's own mouse handling feeds the chains: only a Ctrl+click on the link opens it.
    const QPoint link = At(10, 1);
    const auto send = [&](QEvent::Type t, QPoint p, Qt::KeyboardModifiers mods) {
        // Qt leaves the released button out of the held buttons, so a release reports none while a
        // press or move reports the left one.
        const Qt::MouseButtons held = t == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent e(t, p, edit.viewport()->mapToGlobal(p), Qt::LeftButton, held, mods);
        QCoreApplication::sendEvent(edit.viewport(), &e);
    };
    const auto click = [&](QPoint down, QPoint up, Qt::KeyboardModifiers mods) {
        send(QEvent::MouseButtonPress, down, mods);
        if (up != down)
            send(QEvent::MouseMove, up, mods);
        send(QEvent::MouseButtonRelease, up, mods);
    };
    const QPoint gutter(edit.GutterWidth() - 1, link.y());
    struct Case {
        const char* what;
        QPoint down, up;
        Qt::KeyboardModifiers mods;
        bool opens;
    } cases[] = {
        {"plain click", link, link, Qt::NoModifier, false},
        {"Ctrl+drag", link, link + QPoint(5 + opener.ClickSlop, 0), Qt::ControlModifier, false},
        {"Ctrl+click in the gutter", gutter, gutter, Qt::ControlModifier, false},
        {"Ctrl+click", link, link, Qt::ControlModifier, true},
    };
    // The last case does open, which shows that the events reach the opener and that the refusals
    // before it are real.
    for (const auto& c : cases) {
        click(c.down, c.up, c.mods);
        EXPECT_EQ(Opened().size(), c.opens ? 1u : 0u) << c.what;
        opened.clear();
    }
}

TEST_F(URIOpener, PlainClickOpensWhenCtrlIsNotRequired)
{
    opener.SetCtrlActivatesLinks(false);
    Down(At(10, 1), {});
    Up(At(10, 1), {});
    EXPECT_EQ(Opened().size(), 1u);
}

// The kind alone does not decide: a file: or javascript: text is refused even when marked as a
// link, and an http text is refused when its kind is no link. The bytes E4 80 are incomplete UTF-8
// and are read as Windows-1252, "ä" and "€", which encode to %C3%A4 and %E2%82%AC.
TEST(URIOpenerUrl, LinkTextsBecomeUrlsOfTheirOwnScheme)
{
    struct Case {
        const char* text;
        int kind;
        const char* url; // "" for none
    } cases[] = {
        {"joe@example.org", U::tkMailtoLink, "mailto:joe@example.org"},
        {"MAILTO:joe@example.org", U::tkMailtoLink, "mailto:joe@example.org"},
        {"www.example.org/x", U::tkWebLink, "http://www.example.org/x"},
        {"ftp://h.org/a b", U::tkFtpLink, "ftp://h.org/a%20b"},
        {"https://h.org/\xe4\x80", U::tkHttpsLink, "https://h.org/%C3%A4%E2%82%AC"},
        {"file:///etc/passwd", U::tkHttpLink, ""},
        {"javascript:alert(1)", U::tkWebLink, ""},
        {"http://h.org", U::tkIdentifier, ""},
        {"", U::tkHttpLink, ""},
    };
    for (const auto& c : cases) {
        const QUrl u = TTxURIOpener::LinkUrl(c.text, c.kind);
        // An invalid URL is compared as empty text, matching the "" in the table.
        EXPECT_EQ(u.isValid() ? u.toEncoded().toStdString() : std::string(), c.url) << c.text;
    }
}

TEST_F(URIOpener, VisitedListIsBoundedAndDropsTheOldest)
{
    // The bound is inclusive, so one link more than the list holds is clicked and number 0 has to
    // drop out.
    for (int i = 0; i <= TTxURIOpener::MaxVisited; ++i) {
        const std::string t = "http://h.org/" + std::to_string(i);
        edit.Lines()->SetText(t);
        Down(At(3, 1));
        Up(At(3, 1));
    }
    // Checked before any event is processed: a link counts as visited from the release on, not
    // from its opening.
    EXPECT_EQ(opener.VisitedCount(), TTxURIOpener::MaxVisited);
    EXPECT_FALSE(opener.IsVisited("http://h.org/0"));
    EXPECT_TRUE(opener.IsVisited("http://h.org/1000"));
    // Runs the openings still queued while the recorder they write to exists.
    QCoreApplication::processEvents();
}

TEST_F(URIOpener, DetachingEditorAndHighlighterRemovesHooks)
{
    opener.SetEditor(nullptr);
    EXPECT_EQ(edit.KbdHandler().MouseUpHandlers().Count(), 0);
    Down(At(10, 1));
    Up(At(10, 1));
    EXPECT_TRUE(Opened().empty());
    {
        // A second opener goes out of scope while attached, so its destructor has to take its hook
        // out of the editor: the count goes from 1 back to 0.
        TTxURIOpener other;
        other.SetEditor(&edit);
        EXPECT_EQ(edit.KbdHandler().MouseDownHandlers().Count(), 1);
    }
    EXPECT_EQ(edit.KbdHandler().MouseDownHandlers().Count(), 0);
    // Allocated on its own so that it can be deleted while the opener still refers to it; the
    // opener must then report none instead of a dangling pointer.
    auto* h = new TTxURISyntax;
    opener.SetURIHighlighter(h);
    delete h;
    EXPECT_EQ(opener.URIHighlighter(), nullptr);
}

} // namespace
