// The application's editor control: fixed options, the user's [Editor] settings, the macro
// recorder, the shared search engine, the gutter's every-fifth numbering and red brackets.
#include "app/vy_class.h"
#include "app/options/vy_settings.h"
#include "app/vy_syn.h"
#include "editor/TxEditHighlighter.h"
#include "editor/TxEditMiscClasses.h"
#include "editor/TxEditSearch.h"
#include "editor/TxEditTextBuffer.h"
#include "editor/TxMacroRecorder.h"
#include "editor/TxTextDrawer.h"
#include "platform/IniFile.h"
#include <QFile>
#include <algorithm>
#include <functional>
#include <iterator>
#include <memory>
#include <string_view>

// Configures the text control of the document tabs, colours the bracket at the caret and its
// match, and turns loaded bytes into editor text. Construction sets fixed options first, then the
// user's settings, and registers the control with the main window's macro recorder, which the
// destructor undoes. Bracket colouring has two paths: with a canvas the two characters are drawn
// over the painted text, without one their cells are invalidated so that a later paint draws them.
// The main window and the settings module may both be absent, so uses of them are guarded.
TkvMainHost* MainHost = nullptr;

// Callers should ask again rather than keep the reference: once dmEditModule exists, a different
// object is returned than before. The fallback is a function-local static, so its reference stays
// valid between calls.
TIniFile& ApplicationSettings()
{
    if (dmEditModule)
        return *dmEditModule->Settings();
    static TIniFile defaults{std::string()};
    return defaults;
}

namespace {

constexpr TColor kBracketColor = 0x0000FF; // red

// Opening character first, closing second; BracketAtCaret derives the partner from this order.
const char kBracketPairs[3][2] = {{'{', '}'}, {'[', ']'}, {'(', ')'}};

} // namespace

void ApplyEditorSettings(TCustomTxEdit* editor)
{
    using namespace vy_settings;
    if (!editor)
        return;
    const TIniFile& ini = ApplicationSettings();
    editor->SetColor(ReadSetting(ini, editor::Background));
    editor->Font().SetColor(ReadSetting(ini, editor::Foreground));
    // A font with any other charset keeps its name.
    if (editor->Font().Charset() == ANSI_CHARSET)
        editor->Font().SetName(ReadSetting(ini, editor::AnsiFont));
    else if (editor->Font().Charset() == OEM_CHARSET)
        editor->Font().SetName(ReadSetting(ini, editor::OemFont));
    editor->SetTabWidth(ReadSetting(ini, editor::TabWidth));
    editor->SetWordWrap(ReadSetting(ini, editor::WordWrap));
    editor->Gutter()->SetVisible(ReadSetting(ini, editor::Gutter));
    editor->Gutter()->SetColor(ReadSetting(ini, editor::GutterColor));
    editor->Gutter()->SetShowLineNumbers(ReadSetting(ini, editor::ShowLineNumbers));
    editor->SetRightEdge(ReadSetting(ini, editor::RightEdge));
    editor->SetRightEdgeColor(ReadSetting(ini, editor::RightEdgeColor));
    editor->SetActiveLineColor(ReadSetting(ini, editor::ActiveLine));
}

TKelvraTxEdit::TKelvraTxEdit(QWidget* owner) : TCustomTxEdit(owner)
{
    SetOptions(TTxEditorOptions{eoAutoIndent, eoDragDropEditing, eoGroupUndo, eoScrollPastEol, eoShowScrollHint,
                                eoTabsToSpaces, eoTrimTrailingSpaces});
    if (MainHost)
        BookMarkOptions()->SetBookmarkImages(MainHost->BookmarkImages());
    SetWantTabs(true);
    Gutter()->SetDigitCount(4);
    // Numbers of more digits than DigitCount would lose their leading digits under the gutter's edge.
    Gutter()->SetAutoSize(true);
    ApplySettings();
    // The recorder gets a raw pointer to this control, hence the matching removal in the
    // destructor.
    if (MainHost && MainHost->MacroRecorder())
        MainHost->MacroRecorder()->AttachEditor(this);
    if (dmEditModule)
        SetSearchEngine(dmEditModule->SearchEngine());
    OnGutterGetText = [this](TObject* sender, int line, std::string& text) { GutterGetText(sender, line, text); };
}

TKelvraTxEdit::~TKelvraTxEdit()
{
    if (MainHost && MainHost->MacroRecorder())
        MainHost->MacroRecorder()->RemoveEditorFromList(this);
}

void TKelvraTxEdit::ApplySettings()
{
    ApplyEditorSettings(this);
    // Read here because ApplyEditorSettings takes the base class, which lacks this flag. The
    // setter does not repaint, so Invalidate follows.
    showLineNumbersMod5_ = vy_settings::ReadSetting(ApplicationSettings(), vy_settings::editor::ShowLineNumbersMod5);
    Invalidate();
}

void TKelvraTxEdit::GutterGetText(TObject*, int line, std::string& text)
{
    if (showLineNumbersMod5_ && line != 1 && line % 5 != 0)
        text = "\x95";
    else
        text = std::to_string(line);
}

void TKelvraTxEdit::SetHighlighter(TTxCustomHighlighter* value)
{
    if (value == Highlighter())
        return;
    TCustomTxEdit::SetHighlighter(value);
    // Fired after the base class has taken the value, so a handler already sees the new
    // highlighter.
    if (OnChangeHighlighter)
        OnChangeHighlighter(this);
}

void TKelvraTxEdit::NotifyProcessCommand(TTxEditorCommand& command, char& aChar, const TTxCommandData& data)
{
    TCustomTxEdit::NotifyProcessCommand(command, aChar, data);
}

void TKelvraTxEdit::NotifyPaintTransient(TTransientType type)
{
    TCustomTxEdit::NotifyPaintTransient(type);
    // Without a canvas the cells are repainted instead, which draws them red or normal.
    InvalidateBrackets();
}

namespace {

// The bracket token at the caret and its pair, when the token is a symbol bracket.
struct TBracketAtCaret {
    char bracket = 0;
    TTxHighlighterAttributes* attri = nullptr;
    char partner = 0;
};

// Runs the cheap tests first and the token lookup last. The fields of out may be partly filled
// when the result is false, so read them only after true.
bool BracketAtCaret(TCustomTxEdit& edit, TBracketAtCaret& out)
{
    TTxCustomHighlighter* highlighter = edit.Highlighter();
    if (!highlighter)
        return false;
    const TBufferCoord caret = edit.CaretPosition();
    // Only a bracket character can be a bracket token: the token walk from the line's start,
    // which costs the line's length, is left for those.
    if (caret.CharPos < 1)
        return false;
    // Declared outside the call because the returned view may point into it.
    std::string scratch;
    const std::string_view cell = edit.Lines()->LinePart(caret.LineNo - 1, static_cast<std::size_t>(caret.CharPos - 1), 1, scratch);
    if (cell.empty())
        return false;
    const char at = cell[0];
    if (!std::any_of(std::begin(kBracketPairs), std::end(kBracketPairs),
                     [at](const char* pair) { return at == pair[0] || at == pair[1]; }))
        return false;
    // A bracket token is one byte: the token's text, which in a comment may be the rest of a line
    // of megabytes, is not needed.
    int start = 0, length = 0, kind = 0;
    if (!edit.TokenSpanAt(caret, out.attri, start, length, kind) || !out.attri || length != 1)
        return false;
    // Compares attribute objects, not their looks: a lone bracket in a token of another kind, such
    // as a comment, is rejected even if styled alike.
    if (out.attri != highlighter->StandardAttribute(siSymbol))
        return false;
    for (const auto& pair : kBracketPairs) {
        if (at == pair[0] || at == pair[1]) {
            out.bracket = at;
            out.partner = at == pair[0] ? pair[1] : pair[0];
            return true;
        }
    }
    return false;
}

} // namespace

void TKelvraTxEdit::InvalidateBrackets()
{
    TBracketAtCaret bracket;
    if (!BracketAtCaret(*this, bracket))
        return;
    auto invalidateCell = [this](const TBufferCoord& p) {
        const QPoint at = ViewCoordToPixels(BufferToView(p));
        InvalidateArea(QRect(at.x(), at.y(), std::max(CharWidth(), 1), std::max(LineHeight(), 1)), false);
    };
    const TBufferCoord caret = CaretPosition();
    invalidateCell(caret);
    // The match can lie on another line; a coordinate below 1 means there is none.
    const TBufferCoord match = MatchingBracketNear(caret);
    if (match.CharPos >= 1 && match.LineNo >= 1)
        invalidateCell(match);
}

void TKelvraTxEdit::NotifyPaintTransientEx(TCanvas* canvas, TTransientType type)
{
    TCustomTxEdit::NotifyPaintTransientEx(canvas, type);
    if (!canvas)
        return;
    TBracketAtCaret bracket;
    if (!BracketAtCaret(*this, bracket))
        return;
    // Before a paint the brackets get back the ink the row painter gave them on their ground.
    const TTxHighlighterAttributes& attri = *bracket.attri;
    // Chosen per line, since the caret's bracket and its match may stand on different grounds.
    // After a paint the ink is red; otherwise the normal ink is worked out again.
    auto inkOn = [&](int line) {
        if (type == ttpAfterPaint)
            return kBracketColor;
        TColor ground = attri.Background();
        // The active line's colour outranks the attribute's own background. Elsewhere an attribute
        // without background falls back to that of standard attribute 4, then to the editor's
        // colour.
        if (line == CaretLine() && ActiveLineColor() != clNone)
            ground = ActiveLineColor();
        else if (ground == clNone) {
            const TTxHighlighterAttributes* space = Highlighter()->StandardAttribute(4);
            ground = space && space->Background() != clNone ? space->Background() : Color();
        }
        return AttributeInk(attri, Font().Color(), ground);
    };
    TheTextDrawer* drawer = TextDrawer();
    const int textLeft = GutterWidth() + 2;
    const int cw = std::max(CharWidth(), 1);
    const int lh = std::max(LineHeight(), 1);
    const TBkMode oldMode = canvas->BkMode();
    // Only the glyph is drawn, so the ground already painted beneath it survives.
    canvas->SetBkMode(bkTransparent);
    drawer->BeginDrawing(canvas);
    drawer->SetStyle(attri.Style());
    auto drawAt = [&](const TBufferCoord& p, char ch) {
        const QPoint at = ViewCoordToPixels(BufferToView(p));
        // Skips cells wholly under the gutter. With textLeft 42 and cw 8, x = 34 is skipped, while
        // x = 38 is drawn clipped to 42 through 45.
        if (at.x() + cw <= textLeft)
            return;
        drawer->SetForeColor(inkOn(p.LineNo));
        const TRect cell{std::max(at.x(), textLeft), at.y(), at.x() + cw, at.y() + lh};
        drawer->ExtTextOut(at.x(), at.y(), ETO_CLIPPED, &cell, std::string_view(&ch, 1));
    };
    const TBufferCoord caret = CaretPosition();
    drawAt(caret, bracket.bracket);
    const TBufferCoord match = MatchingBracketNear(caret);
    // The partner character comes from the pair table, not from the text at the matched position.
    if (match.CharPos >= 1 && match.LineNo >= 1)
        drawAt(match, bracket.partner);
    drawer->EndDrawing();
    canvas->SetBkMode(oldMode);
}

// ---- Text into an editor ---------------------------------------------------------------------

bool DecodesUtf8(const TTxCustomHighlighter* highlighter)
{
    return !dmEditModule || dmEditModule->Tag(highlighter) != 1;
}

void ReportUtf8Outside(const QString& origin)
{
    if (MainHost)
        MainHost->AddMessage(QString::fromUtf8("Die Datei \"%1\" enthält UTF-8-Zeichen außerhalb des Zeichensatzes "
                                               "des Editors und wird Byte für Byte bearbeitet.")
                                 .arg(origin));
}

// Does not consult DecodesUtf8, nor does LoadEditorFile; the caller must decide beforehand whether
// the text may be decoded.
TUtf8Decoding DecodeEditorText(std::string& bytes, const QString& origin)
{
    const TUtf8Decoding result = DecodeUtf8ToAnsiInPlace(bytes.data(), bytes.size());
    // Decoding in place can only shorten the text: "ä" takes two bytes in UTF-8 and one in
    // Windows-1252, so the leftover tail is cut off.
    bytes.resize(result.size);
    if (result.form == u8Outside)
        ReportUtf8Outside(origin);
    return result;
}

TUtf8Decoding LoadEditorFile(TTxEditStringList& lines, const std::string& fileName)
{
    TUtf8Decoder decoder;
    // Passed by reference because the result is read from this very decoder afterwards; a copy
    // would keep it to itself. If loading raises, nothing is reported.
    lines.LoadFromFile(fileName, TTxFileDecoder(std::ref(decoder)));
    if (decoder.Result().form == u8Outside)
        ReportUtf8Outside(QFile::decodeName(QByteArray::fromStdString(fileName)));
    return decoder.Result();
}
