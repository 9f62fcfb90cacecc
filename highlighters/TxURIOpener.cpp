// The link opener: hooks an editor's key and mouse chains and opens links of the URI highlighter.
#include "highlighters/TxURIOpener.h"
#include "editor/TxEdit.h"
#include "highlighters/TxHighlighterURI.h"
#include "platform/CodePage.h"
#include "platform/Cursors.h"
#include <QCursor>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QTimer>
#include <QUrl>
#include <cstdlib>

namespace {
// Opens the link under the mouse when a press and its release happen close together, with Ctrl
// held if the options ask for it. MouseDown arms a click, drags and double clicks disarm it, and
// MouseUp checks the rest before it finds the link and passes it to OpenLink. That method builds a
// checked URL, records the text as visited and opens the URL later from the event loop. The
// highlighter asks back through a callback whether a link was visited, so both the editor and the
// highlighter must be released before this object goes.
enum THandlerCode { hcKeyDown = 1, hcKeyUp, hcMouseCursor, hcMouseDown, hcMouseUp };

// Folds ASCII letters only; bytes above 127 stay as they are, whatever the code page.
unsigned char Lower(unsigned char c) { return c >= 'A' && c <= 'Z' ? static_cast<unsigned char>(c + 32) : c; }

// Only s is folded, so prefix must be given in lower case. A text shorter than the prefix does not
// match.
bool StartsNoCase(const std::string& s, const char* prefix)
{
    for (std::size_t i = 0; prefix[i]; ++i)
        if (i >= s.size() || Lower(static_cast<unsigned char>(s[i])) != static_cast<unsigned char>(prefix[i]))
            return false;
    return true;
}

// The scheme each link kind of the highlighter must end up with.
const char* SchemeOf(int kind)
{
    switch (kind) {
    case TTxURISyntax::tkFtpLink: return "ftp";
    case TTxURISyntax::tkGopherLink: return "gopher";
    case TTxURISyntax::tkHttpLink: return "http";
    case TTxURISyntax::tkHttpsLink: return "https";
    case TTxURISyntax::tkMailtoLink: return "mailto";
    case TTxURISyntax::tkNewsLink: return "news";
    case TTxURISyntax::tkNntpLink: return "nntp";
    case TTxURISyntax::tkProsperoLink: return "prospero";
    case TTxURISyntax::tkTelnetLink: return "telnet";
    case TTxURISyntax::tkWaisLink: return "wais";
    case TTxURISyntax::tkWebLink: return "http";
    default: return nullptr;
    }
}
} // namespace

// Texts that differ only in ASCII case count as equal, because neither is less than the other.
// With a common beginning the shorter text comes first, which keeps the order strict.
bool TTxURIOpener::NoCaseLess::operator()(const std::string& a, const std::string& b) const
{
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        const unsigned char ca = Lower(static_cast<unsigned char>(a[i]));
        const unsigned char cb = Lower(static_cast<unsigned char>(b[i]));
        if (ca != cb)
            return ca < cb;
    }
    return a.size() < b.size();
}

TTxURIOpener::TTxURIOpener(QObject* owner) : QObject(owner)
{
    OpenUrl = [](const QUrl& url) { QDesktopServices::openUrl(url); };
}

// The editor's handlers and the highlighter's check capture this, so both must be cut before the
// object is gone.
TTxURIOpener::~TTxURIOpener()
{
    SetEditor(nullptr);
    SetURIHighlighter(nullptr);
}

TCustomTxEdit* TTxURIOpener::Editor() const { return editor_.data(); }
TTxURISyntax* TTxURIOpener::URIHighlighter() const { return highlighter_.data(); }

void TTxURIOpener::SetEditor(TCustomTxEdit* value)
{
    if (editor_.data() == value)
        return;
    // Works on the old editor and therefore has to run before editor_ changes. Clearing armed_
    // keeps a press in the old editor from being completed in the new one.
    Hook(false);
    editor_ = value;
    armed_ = false;
    Hook(true);
}

void TTxURIOpener::Hook(bool on)
{
    if (!editor_)
        return;
    TCustomTxEdit& e = *editor_;
    // The pair of this object and a code names a registration, so removal needs the same codes
    // that were used to register.
    auto id = [this](int code) { return TMethodId{this, code}; };
    if (!on) {
        e.UnregisterKeyDownHandler(id(hcKeyDown));
        e.UnregisterKeyUpHandler(id(hcKeyUp));
        e.UnregisterMouseCursorHandler(id(hcMouseCursor));
        e.UnregisterMouseDownHandler(id(hcMouseDown));
        e.UnregisterMouseUpHandler(id(hcMouseUp));
        editor_->viewport()->removeEventFilter(this);
        return;
    }
    e.RegisterKeyDownHandler(id(hcKeyDown), [this](TObject*, uint16_t& key, TShiftState) { KeyDown(key); });
    e.RegisterKeyUpHandler(id(hcKeyUp), [this](TObject*, uint16_t& key, TShiftState) { KeyUp(key); });
    e.RegisterMouseCursorHandler(id(hcMouseCursor),
                                 [this](TObject*, const TBufferCoord& p, TCursor& c) { MouseCursor(p, c); });
    e.RegisterMouseDownHandler(id(hcMouseDown), [this](TObject*, TMouseButton b, TShiftState s, int x, int y) {
        MouseDown(b, s, x, y);
    });
    e.RegisterMouseUpHandler(id(hcMouseUp), [this](TObject*, TMouseButton b, TShiftState s, int x, int y) {
        MouseUp(b, s, x, y);
    });
    // Double clicks and drags reach no chain, so they are watched here to disarm a press.
    editor_->viewport()->installEventFilter(this);
}

void TTxURIOpener::SetURIHighlighter(TTxURISyntax* value)
{
    // The old highlighter loses its callback first; otherwise it would go on asking this object.
    if (highlighter_)
        highlighter_->SetVisitedCheck(nullptr);
    highlighter_ = value;
    if (highlighter_)
        highlighter_->SetVisitedCheck([this](const std::string& uri) { return IsVisited(uri); });
}

bool TTxURIOpener::IsVisited(const std::string& uri) const { return visited_.count(uri) != 0; }

void TTxURIOpener::AddVisited(const std::string& text)
{
    // A text already known keeps its place in the order, so opening a link again does not delay
    // its removal.
    if (!visited_.insert(text).second)
        return;
    visitedOrder_.push_back(text);
    // The set and the queue change together. One entry is added per call, so dropping the single
    // oldest one is enough to get back to MaxVisited.
    if (static_cast<int>(visitedOrder_.size()) > MaxVisited) {
        visited_.erase(visitedOrder_.front());
        visitedOrder_.pop_front();
    }
}

bool TTxURIOpener::LinkAt(const TBufferCoord& pos, std::string& token, int& kind) const
{
    // Inside a draggable selection a press starts a drag, not a link.
    if (!editor_ || !highlighter_ ||
        (editor_->Options().Contains(eoDragDropEditing) && editor_->IsInSelection(pos)))
        return false;
    TTxHighlighterAttributes* attri = nullptr;
    int start = 0;
    // Compares attribute objects, not colours, so only tokens drawn with this highlighter's two
    // link attributes count. Use token and kind only when the answer is true.
    return editor_->TokenInfoAt(pos, token, attri, start, kind) && attri &&
           (attri == highlighter_->URIAttri() || attri == highlighter_->VisitedURIAttri());
}

void TTxURIOpener::KeyDown(uint16_t& key)
{
    // The ctrlHeld_ test also drops the repeated key events sent while Ctrl stays down.
    if (key != VK_CONTROL || ctrlHeld_ || !editor_)
        return;
    const QPoint p = editor_->viewport()->mapFromGlobal(QCursor::pos());
    if (!editor_->viewport()->rect().contains(p))
        return;
    ctrlHeld_ = true;
    editor_->RefreshMouseCursor();
}

void TTxURIOpener::KeyUp(uint16_t& key)
{
    // Unlike KeyDown, this does not ask where the pointer is, so a release outside the viewport
    // still clears the flag.
    if (key != VK_CONTROL || !ctrlHeld_ || !editor_)
        return;
    ctrlHeld_ = false;
    editor_->RefreshMouseCursor();
}

void TTxURIOpener::MouseCursor(const TBufferCoord& pos, int& cursor)
{
    // Asks for the present key state, which corrects the flag when a Ctrl press or release never
    // reached the editor.
    ctrlHeld_ = QGuiApplication::queryKeyboardModifiers().testFlag(Qt::ControlModifier);
    if ((ctrlActivatesLinks_ && !ctrlHeld_) || !editor_ || !editor_->hasFocus())
        return;
    std::string token;
    int kind = 0;
    if (LinkAt(pos, token, kind))
        cursor = crHandPoint;
}

void TTxURIOpener::MouseDown(TMouseButton button, TShiftState shift, int x, int y)
{
    // The event's own modifiers are the live Ctrl state of this press.
    const bool ctrl = ctrlHeld_ || shift.Contains(ssCtrl);
    // With Ctrl down a button other than the left may arm too; MouseUp then rejects it.
    armed_ = !shift.Contains(ssDouble) && ((button == mbLeft && !ctrlActivatesLinks_) || ctrl);
    if (armed_) {
        downX_ = x;
        downY_ = y;
    }
}

void TTxURIOpener::MouseUp(TMouseButton button, TShiftState shift, int x, int y)
{
    const bool wasArmed = armed_;
    // Cleared before the checks, so a press serves one release at most, whichever return is taken.
    armed_ = false;
    if (!wasArmed || button != mbLeft || !editor_)
        return;
    if (ctrlActivatesLinks_ && !(ctrlHeld_ || shift.Contains(ssCtrl)))
        return;
    // Each axis is measured alone, and a move of exactly ClickSlop still counts as a click.
    if (std::abs(x - downX_) > ClickSlop || std::abs(y - downY_) > ClickSlop)
        return;
    if (x < editor_->GutterWidth())
        return;
    const TBufferCoord pos = editor_->ViewToBuffer(editor_->PixelsToViewCoord(x, y));
    std::string token;
    int kind = 0;
    if (!LinkAt(pos, token, kind))
        return;
    OpenLink(token, kind);
    // OpenLink has already recorded the text by now, so the repaint can show the visited colour.
    editor_->InvalidateBufferLine(pos.LineNo);
}

QUrl TTxURIOpener::LinkUrl(const std::string& text, int kind)
{
    const char* scheme = SchemeOf(kind);
    if (!scheme || text.empty())
        return QUrl();
    std::string s = text;
    if (kind == TTxURISyntax::tkMailtoLink && !StartsNoCase(s, "mailto:"))
        s = "mailto:" + s;
    else if (kind == TTxURISyntax::tkWebLink)
        s = "http://" + s;
    // The document's bytes are ANSI text; QUrl percent-encodes what a URL may not hold.
    QUrl url(AnsiToQString(s), QUrl::TolerantMode);
    // Tolerant parsing may read a text differently from the highlighter, so the parsed scheme must
    // match the one expected for the kind.
    if (!url.isValid() || url.scheme().compare(QLatin1String(scheme), Qt::CaseInsensitive) != 0)
        return QUrl();
    return url;
}

void TTxURIOpener::OpenLink(const std::string& text, int kind)
{
    const QUrl url = LinkUrl(text, kind);
    if (!url.isValid())
        return;
    // Stores the text as it stands in the document rather than the completed URL, because the
    // highlighter asks with the link text.
    AddVisited(text);
    // Opened once the mouse handling is over, so a desktop handler stealing focus cannot
    // interrupt the editor's own release processing.
    QTimer::singleShot(0, this, [this, url] {
        // Tested when the timer fires, since OpenUrl may have been emptied meanwhile. With this as
        // the context object, Qt drops the call if the opener is destroyed first.
        if (OpenUrl)
            OpenUrl(url);
    });
}

bool TTxURIOpener::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonDblClick)
        armed_ = false;
    else if (event->type() == QEvent::MouseMove && armed_) {
        const QPoint p = static_cast<QMouseEvent*>(event)->position().toPoint();
        // Disarms for good once the pointer strays too far. MouseUp compares only the end points
        // and would miss a drag that came back to its start.
        if (std::abs(p.x() - downX_) > ClickSlop || std::abs(p.y() - downY_) > ClickSlop)
            armed_ = false;
    }
    // The event is only watched; the base class answers false, so the viewport still receives it.
    return QObject::eventFilter(watched, event);
}
