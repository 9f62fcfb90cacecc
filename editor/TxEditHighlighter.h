// The highlighter base: named colour-and-style attributes, their change chain, colour files,
// and the line-scanning interface every language implements.
#pragma once
#include "platform/Color.h"
#include "platform/Exception.h"
#include "platform/Fonts.h"
#include "platform/Object.h"
#include "platform/Set.h"
#include <QObject>
#include <algorithm>
#include <bitset>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class TIniFile;
class TStrings;
class TTxTokenWalk;
class TTxLineSource;
struct TTxLineToken;

// A scanner's state at a byte inside a line, from which its scan of the line can go on: saved at
// marks inside long lines, so that a reader far into one need not scan it from its start.
struct TTxScanState {
    int pos = 0;         // 0-based byte where the scan goes on
    int tokenStart = 0;  // where the token in progress began; pos between tokens
    int resume = 0;      // how the language goes on inside that token; 0 between tokens
    int kind = 0;        // the token kind the scanner held there (a scan may ask for the last one)
    std::uintptr_t range = 0;
    std::intptr_t extra[2] = {};  // the language's own state within the line
};

// Takes the states a scanner passes while it scans a line: one at or after byte Next each time.
class TTxScanMarks {
public:
    virtual ~TTxScanMarks() = default;
    int Next = 0;
    // Sets Next for the state after this one.
    virtual void Mark(const TTxScanState& state) = 0;
};

// A set of byte values (word characters, word-break characters).
using TTxCharSet = std::bitset<256>;
TTxCharSet CharSetOf(const char* chars);
TTxCharSet CharRange(unsigned char first, unsigned char last);

enum TTxHighlighterFeature { hfUserSettings, hfRegistry };
using TTxHighlighterFeatures = TSet<TTxHighlighterFeature, 2>;

// ---------------------------------------------------------------------------------------------
// Registry: an in-process key store with the registry's keys, subkeys and values. Nothing in the
// program persists it; it backs the highlighters' registry interface, which nothing calls.

enum TTxRegistryRoot { rkCurrentUser, rkLocalMachine };

class ERegistryException : public Exception {
public:
    using Exception::Exception;
};

class TTxRegistry {
public:
    explicit TTxRegistry(TTxRegistryRoot root = rkCurrentUser) : root_(root) {}

    // Key paths are relative to the current key unless they start with '\'; case is ignored.
    bool OpenKey(const std::string& key, bool canCreate);
    bool OpenKeyReadOnly(const std::string& key);
    bool KeyExists(const std::string& key) const;
    void CloseKey() { current_.clear(); }
    const std::string& CurrentPath() const { return current_; }
    void SetCurrentPath(const std::string& path) { current_ = path; }

    bool ValueExists(const std::string& name) const;
    // Both raise ERegistryException when the value is missing or of the other type.
    int ReadInteger(const std::string& name) const;
    std::string ReadString(const std::string& name) const;
    void WriteInteger(const std::string& name, int value);
    void WriteString(const std::string& name, const std::string& value);

    // Empties the whole store (tests).
    static void ClearAll();

private:
    std::string Resolve(const std::string& key) const;
    TTxRegistryRoot root_;
    std::string current_;  // normalised: no leading or trailing '\'
    bool readOnly_ = false;
};

// ---------------------------------------------------------------------------------------------

class TTxHighlighterAttributes : public TObject {
public:
    explicit TTxHighlighterAttributes(const std::string& name);

    TColor Background() const { return background_; }
    void SetBackground(TColor value);
    TColor Foreground() const { return foreground_; }
    void SetForeground(TColor value);
    TFontStyles Style() const { return style_; }
    void SetStyle(TFontStyles value);
    const std::string& Name() const { return name_; }

    // Whether a stored form carries the value: only when it differs from the snapshot of defaults.
    bool BackgroundStored() const { return background_ != backgroundDefault_; }
    bool ForegroundStored() const { return foreground_ != foregroundDefault_; }
    bool StyleStored() const { return style_ != styleDefault_; }

    // From another attribute: the name, then the colours and style; anything else raises.
    virtual void Assign(const TObject* source);
    virtual void Changed();
    virtual bool ImportForeignSettings(TTxRegistryRoot root, const std::string& keyPath,
                                       const std::string& name, bool oldLayout);

    void CopyColorsAndStyle(const TTxHighlighterAttributes& source);
    void SnapshotDefaults();
    int StyleAsInteger() const;
    void SetStyleFromInteger(int value);

    bool LoadFromIni(TIniFile& ini);
    bool SaveToIni(TIniFile& ini);
    bool LoadFromRegistry(TTxRegistry& reg);
    bool SaveToRegistry(TTxRegistry& reg);

    TNotifyEvent OnChange;

private:
    bool ImportOldLayout(TTxRegistryRoot root, const std::string& keyPath, const std::string& name);
    bool ImportNewLayout(TTxRegistryRoot root, const std::string& keyPath, const std::string& name);

    TColor background_ = clNone;
    TColor backgroundDefault_ = clNone;
    TColor foreground_ = clNone;
    TColor foregroundDefault_ = clNone;
    std::string name_;
    TFontStyles style_;
    TFontStyles styleDefault_;
};

// The colour an attribute's text takes on ground: its foreground, or fallback when it has none.
// A default foreground was chosen for one ground (most for white); on another it is moved just
// far enough to read. A colour the user set (one that differs from the default) stays as set.
TColor AttributeInk(const TTxHighlighterAttributes& a, TColor fallback, TColor ground);

// ---------------------------------------------------------------------------------------------
// Method chains. Handlers are std::function and cannot be compared, so each carries an identity:
// the object it belongs to and a code tag naming which of its handlers it is.

class TTxMethodChain;

class TTxNotifyMethod {
public:
    TTxNotifyMethod() = default;
    TTxNotifyMethod(const void* data, const void* code, TNotifyEvent fn)
        : data_(data), code_(code), fn_(std::move(fn)) {}

    // obj->*Fn as a handler; its code tag is unique to the member function.
    template <auto Fn, class C>
    static TTxNotifyMethod Of(C* obj)
    {
        static const char tag = 0;
        return TTxNotifyMethod(obj, &tag, [obj](TObject* sender) { (obj->*Fn)(sender); });
    }

    bool SameAs(const TTxNotifyMethod& o) const { return data_ == o.data_ && code_ == o.code_; }
    const void* Data() const { return data_; }
    const void* Code() const { return code_; }
    explicit operator bool() const { return static_cast<bool>(fn_); }
    void operator()(TObject* sender) const { fn_(sender); }

private:
    const void* data_ = nullptr;
    const void* code_ = nullptr;
    TNotifyEvent fn_;
};

class ETxMethodChain : public Exception {
public:
    using Exception::Exception;
};

// Called with the chain, the error and a "go on" flag preset to true.
using TTxExceptionHandler = std::function<void(TTxMethodChain* chain, const Exception& e, bool& doContinue)>;

class TTxMethodChain : public TObject {
public:
    TTxMethodChain();
    explicit TTxMethodChain(TTxExceptionHandler handler);
    TTxMethodChain(const TTxMethodChain&) = delete;
    TTxMethodChain& operator=(const TTxMethodChain&) = delete;
    ~TTxMethodChain() override;

    void Add(TTxNotifyMethod method);
    // Removes every entry with the same identity.
    void Remove(const TTxNotifyMethod& method);
    int Count() const { return static_cast<int>(entries_.size() - removed_); }
    // Calls the entries in registration order. A handler may add or remove entries meanwhile:
    // removed ones are not called any more, added ones wait for the next firing.
    void Fire();
    virtual const char* ClassName() const { return "TTxMethodChain"; }

    TTxExceptionHandler ExceptionHandler;

protected:
    virtual void DoFire(const TTxNotifyMethod& method) = 0;
    // Raises again when there is no handler; otherwise answers whether to go on.
    virtual bool DoHandleException(const Exception& e);

private:
    struct Entry {
        TTxNotifyMethod method;
        bool removed = false;
    };
    struct Index;
    // In the order added; removed ones stay until they are the larger part. Every editor of a
    // shared highlighter is an entry, so closing thousands of them must not look through all.
    std::vector<std::shared_ptr<Entry>> entries_;
    std::unique_ptr<Index> index_; // the entries not removed, by identity
    std::size_t removed_ = 0;
};

class TTxNotifyEventChain : public TTxMethodChain {
public:
    explicit TTxNotifyEventChain(TObject* sender = nullptr) : Sender(sender) {}
    const char* ClassName() const override { return "TTxNotifyEventChain"; }
    TObject* Sender;

protected:
    void DoFire(const TTxNotifyMethod& method) override { method(Sender); }
};

// ---------------------------------------------------------------------------------------------

// The indexes of StandardAttribute that every highlighter answers (nil where it has none).
enum TTxStandardIndex { siNone = -1, siComment, siIdentifier, siKeyword, siString, siWhitespace, siSymbol };

class TTxCustomHighlighter : public QObject, public TObject {
public:
    explicit TTxCustomHighlighter(QObject* owner = nullptr);
    ~TTxCustomHighlighter() override;

    // Attributes, sorted by name. A language that keeps its attributes elsewhere overrides both;
    // colour files, registry and Assign reach the attributes only through these two.
    virtual int AttributeCount() const;
    virtual TTxHighlighterAttributes* AttributeByIndex(int index) const;
    // A TTxStandardIndex; nil for any other index.
    virtual TTxHighlighterAttributes* StandardAttribute(int kind) const = 0;

    virtual std::string DefaultFilter() const { return defaultFilter_; }
    virtual TTxCharSet IdentifierCharSet() const;
    virtual std::string SampleSourceText() const { return std::string(); }
    virtual bool StoresDefaultFilter() const { return true; }
    virtual void SetDefaultFilter(const std::string& value) { defaultFilter_ = value; }
    virtual void ChangeSampleSource(const std::string&) {}
    virtual void ChangeWordBreakChars(const TTxCharSet& value) { wordBreakChars_ = value; }
    virtual TTxHighlighterFeatures SupportedFeatures() const { return {hfRegistry}; }
    virtual std::string LanguageTitle() const;

    // Scanning, driven line by line: ClearRange or RestoreRange, BeginLine, then read the current
    // token and ScanNextToken until AtLineEnd, then RangeState.
    virtual bool AtLineEnd() const = 0;
    virtual std::uintptr_t RangeState() const { return 0; }
    virtual std::string CurrentTokenText() const = 0;
    virtual TTxHighlighterAttributes* CurrentTokenAttribute() const = 0;
    virtual int CurrentTokenKind() const = 0;
    virtual int CurrentTokenStart() const = 0;  // 0-based byte index in the line
    // Byte length of the current token; a language answers it without building the text.
    virtual int CurrentTokenLength() const { return static_cast<int>(CurrentTokenText().size()); }
    virtual bool IsReservedWord(const std::string&) const { return false; }
    virtual void ScanNextToken() = 0;
    // Scanners keep a pointer into lineText: it must stay alive and unchanged until the next BeginLine.
    virtual void BeginLine(const std::string& lineText, int lineIndex) = 0;
    // BeginLine on bytes the caller keeps alive until the next line; a language that copies the
    // line anyway takes them without the extra string.
    virtual void BeginLineView(std::string_view lineText, int lineIndex);
    // BeginLineView for a reader that needs only the tokens that start before byte need: those
    // are the same as from BeginLineView, later ones may be cut short, and the range at the
    // line's end is not known. A language that copies the line may copy only a part of it.
    // The bytes stay alive and unchanged until the next line.
    virtual void BeginLineUpTo(std::string_view lineText, int lineIndex, std::size_t need)
    {
        static_cast<void>(need);
        BeginLineView(lineText, lineIndex);
    }
    virtual void RestoreRange(std::uintptr_t) {}
    virtual void ClearRange() {}
    // The range at the end of a line begun in range, for a language that can tell it from a look
    // at a few bytes, without scanning tokens; false: the line is to be scanned. Leaves the
    // scanner as it was.
    virtual bool LineEndRange(std::string_view line, std::uintptr_t range, std::uintptr_t& end) const
    {
        static_cast<void>(line);
        static_cast<void>(range);
        static_cast<void>(end);
        return false;
    }

    // Resumable scans: a language that can go on from a state saved inside a line answers true,
    // hands the states it passes to the marks of the walk while it scans, and begins a line from
    // such a state. Others are always scanned from a line's start.
    virtual bool CanResumeScan() const { return false; }
    // How far past a state the scan that reached it may have read: an edit that far after a
    // marked state or further leaves it right.
    virtual int ScanReach() const { return kDefaultScanReach; }
    static constexpr int kDefaultScanReach = 8 * 1024;
    // How far before a state a scan resumed from it may read.
    static constexpr int kResumeLookBehind = 4096;
    // marks may be nil: no states wanted. The walk sets it for each line.
    virtual void SetScanMarks(TTxScanMarks* marks) { static_cast<void>(marks); }
    // The line from a state marked on the same text with the same start range; the current token
    // is then the one in progress there (or the first after it). need as for BeginLineUpTo.
    virtual void ResumeLine(std::string_view lineText, int lineIndex, const TTxScanState& state, std::size_t need)
    {
        static_cast<void>(state);
        BeginLineUpTo(lineText, lineIndex, need);
    }
    // ResumeLine on a line read through source: a language that reads only a part of a long line
    // takes that part, the others all of it.
    virtual void ResumeLineFrom(const TTxLineSource& source, int lineIndex, const TTxScanState& state,
                                std::size_t need);

    virtual bool ApplyUserSettings(int settingsIndex);
    virtual void ListUserSettings(TStrings& list);
    virtual bool ReadFromRegistry(TTxRegistryRoot root, const std::string& keyPath);
    virtual bool WriteToRegistry(TTxRegistryRoot root, const std::string& keyPath);

    virtual void Assign(const TObject* source);
    // Loading from a stored form: changes are not reported between BeginLoad and Loaded,
    // which then reports once.
    void BeginLoad() { loading_ = true; }
    bool Loading() const { return loading_; }
    virtual void Loaded();

    void ScanToLineEnd();
    // The token walk's Next and ScanToLineEnd; a language whose scanner keeps its token in plain
    // fields answers them with a walk that reads those without a virtual call a field.
    virtual bool NextLineToken(TTxTokenWalk& walk, TTxLineToken& token);
    virtual int ScanRestOfLine(TTxTokenWalk& walk);

    bool Enabled() const { return enabled_; }
    void SetEnabled(bool value);
    const TTxCharSet& WordBreakChars() const { return wordBreakChars_; }

    void HookAttributeChange(TTxNotifyMethod handler);
    void UnhookAttributeChange(const TTxNotifyMethod& handler);

    // ".syn" colour files: one section per attribute with Background, Foreground and Style.
    // Saving answers false when the file could not be written.
    bool LoadAttributesFromIni(const std::string& fileName);
    bool SaveAttributesToIni(const std::string& fileName);

    // The process-wide register of highlighter classes.
    static void RegisterHighlighter(const char* className);

protected:
    // Takes ownership; a name already present (ignoring case) raises EListError.
    void RegisterAttribute(TTxHighlighterAttributes* attr);
    void ConnectAttributeChanges(const TNotifyEvent& handler);
    // The attributes' change handler; languages call it from their own switches too.
    void AttributeChanged(TObject* sender);
    // Whether other is of this object's class or derived from it; a language with subclasses
    // widens the exact-class test with a dynamic_cast to itself.
    virtual bool IsOfMyClass(const TTxCustomHighlighter& other) const;

    std::string defaultFilter_;

private:
    std::string viewCopy_;  // the line of BeginLineView for languages that keep a pointer
    struct AttrEntry {
        std::string name;
        std::unique_ptr<TTxHighlighterAttributes> attr;
    };
    std::vector<AttrEntry> attributes_;
    TTxNotifyEventChain changeChain_;
    bool enabled_ = true;
    bool loading_ = false;
    TTxCharSet wordBreakChars_;
};

// ---------------------------------------------------------------------------------------------
// The one walk over a line's tokens that every driver of a highlighter uses (painting, range
// rescans, export, printing, word and bracket lookup, the invariant checks, txbench). It hands out
// the tokens that carry text, in order, as views into the line; then, once, the bytes the scanner
// left after its line end (a NUL inside the line ends every scanner) as one token without an
// attribute, so no driver loses them. A scanner that stands still (two empty tokens in a row) or
// steps back ends the line the same way, and Stuck() tells the driver.

// A line that may not lie in one place: its length, a part of it, and on demand all of it (which
// may cost a copy of a long line). It stays alive and unchanged until the next line begins.
class TTxLineSource {
public:
    virtual std::size_t Length() const = 0;
    virtual std::string_view Part(std::size_t from, std::size_t count, std::string& scratch) const = 0;
    virtual std::string_view Whole() const = 0;
    // Up to where a scanner of a part may read a run of one token on in place, past the part's
    // bytes, taking the states inside it (0: no further than the part).
    virtual std::size_t RunReach() const { return 0; }

protected:
    ~TTxLineSource() = default;
};

struct TTxLineToken {
    // A walk over a part of a line hands out only the token's bytes within the part.
    std::string_view text;
    int length = 0;
    int start = 0;  // 0-based byte index in the line
    int kind = 0;
    TTxHighlighterAttributes* attr = nullptr;
    bool rest = false;  // the unscanned bytes after the scanner's line end
};

class TTxTokenWalk {
public:
    explicit TTxTokenWalk(TTxCustomHighlighter& h) : h_(h) {}
    ~TTxTokenWalk();
    TTxTokenWalk(const TTxTokenWalk&) = delete;
    TTxTokenWalk& operator=(const TTxTokenWalk&) = delete;

    // The line starts from the range the highlighter holds (ClearRange, or the previous line's).
    void BeginLine(std::string_view line, int lineIndex);
    // The line starts from a range stored at the end of the line before. need: the walk is read
    // only for the tokens that start before that byte (BeginLineUpTo).
    void BeginLine(std::string_view line, int lineIndex, std::uintptr_t range, std::size_t need = kWholeLine);
    static constexpr std::size_t kWholeLine = static_cast<std::size_t>(-1);
    // The line from a state the highlighter marked in it (CanResumeScan): the first token is the
    // one in progress at the state, the tokens before it are not handed out.
    void ResumeLine(std::string_view line, int lineIndex, const TTxScanState& state, std::size_t need = kWholeLine);
    // The same on a line read through source, for a reader of the tokens before need: the walk
    // holds only the bytes from a little before the state to a little past need, so the text of
    // a token that began long before the state is cut there too.
    void ResumeLineFrom(const TTxLineSource& source, int lineIndex, const TTxScanState& state, std::size_t need);
    // The states the highlighter passes on the next line begun go to marks (nil: none). Each line
    // begun without it takes none, so a highlighter shared by several editors feeds only its walk.
    void SetScanMarks(TTxScanMarks* marks) { marks_ = marks; }
    // Walks on from the current token of a line the highlighter began itself; the walk has not
    // seen its bytes, so it hands out no texts, only ScanToLineEnd.
    void ContinueLine();
    // The next token; false once the line is done. kind and attr are read while it is current.
    bool Next(TTxLineToken& token);
    // Scans the rest of the line without reading tokens; answers how many carried text.
    int ScanToLineEnd();
    // The range at the end of line begun in range: the language's own look at the line where it
    // has one (then the walk is left done, its highlighter as it was), else a scan of it.
    std::uintptr_t EndRange(std::string_view line, int lineIndex, std::uintptr_t range);
    // Next and ScanToLineEnd through an access to the highlighter's current token (ScanNext,
    // AtLineEnd, Start, Length); a highlighter's NextLineToken and ScanRestOfLine pass one that
    // needs no virtual calls.
    template <class Access>
    bool NextWith(Access access, TTxLineToken& token);
    template <class Access>
    int ScanToLineEndWith(Access access);

    std::uintptr_t RangeState() const { return h_.RangeState(); }
    bool Stuck() const { return stuck_; }
    // Empty tokens passed over (a sound scanner yields none).
    int EmptyTokens() const { return empty_; }
    TTxCustomHighlighter& Highlighter() const { return h_; }

private:
    void Start(std::string_view line, int lineIndex, std::size_t need);
    void AttachMarks();
    // The current token, when it carries text and moves on, into start and length; false at the
    // line end or when stuck. scanOn: the token before was handed out, scan on first.
    template <class Access>
    bool Settle(Access& access, bool scanOn, int& start, int& length);
    bool TakeRest(TTxLineToken& token);
    // The bytes start .. start + length of the line that the walk holds.
    std::string_view Held(int start, int length) const
    {
        if (!parted_) [[likely]]
            return line_.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(length));
        auto at = [this](long long i) {
            return static_cast<std::size_t>(std::clamp<long long>(i - static_cast<long long>(lineBase_), 0,
                                                                  static_cast<long long>(line_.size())));
        };
        const std::size_t from = at(start);
        return line_.substr(from, at(static_cast<long long>(start) + length) - from);
    }

    TTxCustomHighlighter& h_;
    TTxScanMarks* marks_ = nullptr;
    bool marking_ = false;  // the highlighter holds marks_
    std::string_view line_;
    // A walk over a part of the line: line_ holds its bytes from lineBase_ on, in part_.
    bool parted_ = false;
    std::size_t lineBase_ = 0;
    std::string part_;
    std::size_t limit_ = 0;  // where a token must end: the line's size, or anywhere when not known
    int end_ = 0;  // where the last token handed out ended
    int empty_ = 0;
    bool advance_ = false;  // the current token was handed out: scan on before the next
    bool bounded_ = true;   // the line's bytes are known
    bool done_ = true;
    bool stuck_ = false;
};

// The scanning calls as the walk's access to a highlighter that has no faster one.
struct TTxScanningCalls {
    TTxCustomHighlighter& h;
    void ScanNext() { h.ScanNextToken(); }
    bool AtLineEnd() const { return h.AtLineEnd(); }
    int Start() const { return h.CurrentTokenStart(); }
    int Length() const { return h.CurrentTokenLength(); }
};

// Runs once a token: inline into each caller, or the fast paths pay a call again.
template <class Access>
[[gnu::always_inline]] inline bool TTxTokenWalk::Settle(Access& access, bool scanOn, int& start, int& length)
{
    bool emptyBefore = false;
    for (;;) {
        if (scanOn)
            access.ScanNext();
        scanOn = true;
        if (access.AtLineEnd())
            return false;
        start = access.Start();
        length = access.Length();
        if (length > 0) {
            // A token that overlaps the last one or leaves the line would let the walk run forever.
            if (start < end_ || static_cast<std::size_t>(start) + static_cast<std::size_t>(length) > limit_)
                break;
            return true;
        }
        if (emptyBefore)
            break;
        emptyBefore = true;
        ++empty_;
    }
    stuck_ = true;
    return false;
}

template <class Access>
bool TTxTokenWalk::NextWith(Access access, TTxLineToken& token)
{
    int start = 0, length = 0;
    if (!Settle(access, advance_, start, length))
        return TakeRest(token);
    token.text = Held(start, length);
    token.length = length;
    token.start = start;
    token.kind = h_.CurrentTokenKind();
    token.attr = h_.CurrentTokenAttribute();
    token.rest = false;
    end_ = start + length;
    advance_ = true;
    return true;
}

template <class Access>
int TTxTokenWalk::ScanToLineEndWith(Access access)
{
    int count = 0;
    int start = 0, length = 0;
    if (!done_)
        for (bool scanOn = advance_; Settle(access, scanOn, start, length); scanOn = true) {
            end_ = start + length;
            ++count;
        }
    done_ = true;
    return count;
}

// The register of highlighter classes; holds each class name once. Nothing reads it but tests.
class TTxHighlighterList {
public:
    static TTxHighlighterList& Instance();
    void Add(const char* className);
    int Count() const { return static_cast<int>(classes_.size()); }
    const std::string& Items(int index) const { return classes_.at(static_cast<std::size_t>(index)); }

private:
    std::vector<std::string> classes_;
};

// Colour texts as the settings hold them: "clRed", "clWindow", "$00FF00", "255".
// False when the text names no colour.
bool TryStringToColor(const std::string& text, TColor& color);
