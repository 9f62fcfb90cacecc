// Highlighter attributes, change chains, colour files and the registry store behind them.
#include "editor/TxEditHighlighter.h"
#include "editor/TxEditStrConst.h"
#include "platform/CodePage.h"
#include "platform/IniFile.h"
#include "platform/Numbers.h"
#include "platform/Strings.h"
#include "platform/TextCompare.h"
#include "platform/Themes.h"
#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cxxabi.h>
#include <limits>
#include <map>
#include <unordered_map>
#include <typeinfo>
#include <variant>

namespace {
std::string ClassNameOf(const TObject* obj)
{
    if (!obj)
        return "nil";
    const char* raw = typeid(*obj).name();
    int status = 0;
    char* demangled = abi::__cxa_demangle(raw, nullptr, nullptr, &status);
    std::string name = status == 0 && demangled ? demangled : raw;
    std::free(demangled);
    return name;
}

[[noreturn]] void RaiseAssignError(const TObject* source, const char* target)
{
    throw Exception(Format(STxAssignError, ClassNameOf(source).c_str(), target));
}

// The 16-colour palette of foreign editor settings, by colour number.
const TColor kPalette16[16] = {clBlack, clMaroon, clGreen, clOlive, clNavy, clPurple, clTeal, clSilver,
                               clGray, clRed, clLime, clYellow, clBlue, clFuchsia, clAqua, clWhite};

TColor PaletteColor(int index)
{
    if (index < 0 || index > 15)
        throw ERegistryException(Format("Farbnummer %d liegt au\xDF" "erhalb der Palette", index));
    return kPalette16[index];
}

int StrToInt(const std::string& s)
{
    int v = 0;
    if (!TryStrToInt(s, v))
        throw ERegistryException(Format("\"%s\" ist kein g\xFCltiger Integerwert", s.c_str()));
    return v;
}

TFontStyles StyleFromBits(bool bold, bool italic, bool underline)
{
    TFontStyles s;
    if (bold) s.Include(fsBold);
    if (italic) s.Include(fsItalic);
    if (underline) s.Include(fsUnderline);
    return s;
}
} // namespace

TTxCharSet CharSetOf(const char* chars)
{
    TTxCharSet set;
    for (const char* p = chars; *p; ++p)
        set.set(static_cast<unsigned char>(*p));
    return set;
}

TTxCharSet CharRange(unsigned char first, unsigned char last)
{
    TTxCharSet set;
    for (int b = first; b <= last; ++b)
        set.set(static_cast<std::size_t>(b));
    return set;
}

// ---------------------------------------------------------------------------------------------
// Registry store

namespace {
using RegValue = std::variant<int, std::string>;
struct RegKey {
    std::map<std::string, RegValue> values;  // by lower-cased name
};
std::map<std::string, RegKey>& Store()
{
    static std::map<std::string, RegKey> store;  // by root and lower-cased path
    return store;
}

std::string Normalise(std::string_view path)
{
    std::string out;
    for (char c : path) {
        if (c == '\\' && (out.empty() || out.back() == '\\'))
            continue;
        out += AnsiLowChar(c);
    }
    if (!out.empty() && out.back() == '\\')
        out.pop_back();
    return out;
}

std::string StoreKey(TTxRegistryRoot root, const std::string& path)
{
    return std::to_string(int(root)) + ":" + path;
}
} // namespace

std::string TTxRegistry::Resolve(const std::string& key) const
{
    if (!key.empty() && key[0] == '\\')
        return Normalise(key);
    return Normalise(current_.empty() ? key : current_ + "\\" + key);
}

bool TTxRegistry::OpenKey(const std::string& key, bool canCreate)
{
    std::string path = Resolve(key);
    auto& store = Store();
    if (!store.count(StoreKey(root_, path))) {
        if (!canCreate)
            return false;
        // Parents exist as keys too, as in the registry.
        for (std::size_t i = 0; i <= path.size(); ++i)
            if (i == path.size() || path[i] == '\\')
                store[StoreKey(root_, path.substr(0, i))];
    }
    current_ = path;
    readOnly_ = false;
    return true;
}

bool TTxRegistry::OpenKeyReadOnly(const std::string& key)
{
    if (!OpenKey(key, false))
        return false;
    readOnly_ = true;
    return true;
}

bool TTxRegistry::KeyExists(const std::string& key) const
{
    return Store().count(StoreKey(root_, Resolve(key))) != 0;
}

bool TTxRegistry::ValueExists(const std::string& name) const
{
    auto it = Store().find(StoreKey(root_, current_));
    return it != Store().end() && it->second.values.count(Normalise(name)) != 0;
}

int TTxRegistry::ReadInteger(const std::string& name) const
{
    auto it = Store().find(StoreKey(root_, current_));
    if (it != Store().end()) {
        auto v = it->second.values.find(Normalise(name));
        if (v != it->second.values.end() && std::holds_alternative<int>(v->second))
            return std::get<int>(v->second);
    }
    throw ERegistryException(Format("Ung\xFCltiger Datentyp f\xFCr '%s'", name.c_str()));
}

std::string TTxRegistry::ReadString(const std::string& name) const
{
    auto it = Store().find(StoreKey(root_, current_));
    if (it != Store().end()) {
        auto v = it->second.values.find(Normalise(name));
        if (v != it->second.values.end() && std::holds_alternative<std::string>(v->second))
            return std::get<std::string>(v->second);
    }
    throw ERegistryException(Format("Ung\xFCltiger Datentyp f\xFCr '%s'", name.c_str()));
}

void TTxRegistry::WriteInteger(const std::string& name, int value)
{
    if (readOnly_)
        throw ERegistryException(Format("Fehler beim Schreiben von '%s'", name.c_str()));
    Store()[StoreKey(root_, current_)].values[Normalise(name)] = value;
}

void TTxRegistry::WriteString(const std::string& name, const std::string& value)
{
    if (readOnly_)
        throw ERegistryException(Format("Fehler beim Schreiben von '%s'", name.c_str()));
    Store()[StoreKey(root_, current_)].values[Normalise(name)] = value;
}

void TTxRegistry::ClearAll()
{
    Store().clear();
}

// ---------------------------------------------------------------------------------------------
// Attributes

TTxHighlighterAttributes::TTxHighlighterAttributes(const std::string& name) : name_(name) {}

void TTxHighlighterAttributes::SetBackground(TColor value)
{
    if (background_ != value) {
        background_ = value;
        Changed();
    }
}

void TTxHighlighterAttributes::SetForeground(TColor value)
{
    if (foreground_ != value) {
        foreground_ = value;
        Changed();
    }
}

void TTxHighlighterAttributes::SetStyle(TFontStyles value)
{
    if (style_ != value) {
        style_ = value;
        Changed();
    }
}

void TTxHighlighterAttributes::Changed()
{
    if (OnChange)
        OnChange(this);
}

void TTxHighlighterAttributes::CopyColorsAndStyle(const TTxHighlighterAttributes& source)
{
    bool changed = background_ != source.background_ || foreground_ != source.foreground_ ||
                   style_ != source.style_;
    background_ = source.background_;
    foreground_ = source.foreground_;
    style_ = source.style_;
    if (changed)
        Changed();
}

void TTxHighlighterAttributes::Assign(const TObject* source)
{
    auto* src = dynamic_cast<const TTxHighlighterAttributes*>(source);
    if (!src)
        RaiseAssignError(source, "TTxHighlighterAttributes");
    name_ = src->name_;
    CopyColorsAndStyle(*src);
}

void TTxHighlighterAttributes::SnapshotDefaults()
{
    backgroundDefault_ = background_;
    foregroundDefault_ = foreground_;
    styleDefault_ = style_;
}

TColor AttributeInk(const TTxHighlighterAttributes& a, TColor fallback, TColor ground)
{
    if (a.Foreground() == clNone)
        return fallback;
    return a.ForegroundStored() ? a.Foreground() : ReadableInk(ground, a.Foreground());
}

int TTxHighlighterAttributes::StyleAsInteger() const
{
    return static_cast<int>(style_.ToBits() & 0xF);
}

void TTxHighlighterAttributes::SetStyleFromInteger(int value)
{
    SetStyle((value & 1) ? TFontStyles{fsBold} : TFontStyles());
    if (value & 2) SetStyle(style_ + TFontStyles{fsItalic});
    if (value & 4) SetStyle(style_ + TFontStyles{fsUnderline});
    if (value & 8) SetStyle(style_ + TFontStyles{fsStrikeOut});
}

bool TTxHighlighterAttributes::LoadFromIni(TIniFile& ini)
{
    TStringList keys;
    ini.ReadSection(name_, keys);
    if (keys.Count() == 0)
        return false;
    auto has = [&keys](const char* key) { return keys.IndexOf(key) >= 0; };
    if (has("Background"))
        SetBackground(ini.ReadInteger(name_, "Background", background_));
    if (has("Foreground"))
        SetForeground(ini.ReadInteger(name_, "Foreground", foreground_));
    if (has("Style"))
        SetStyleFromInteger(ini.ReadInteger(name_, "Style", StyleAsInteger()));
    return true;
}

bool TTxHighlighterAttributes::SaveToIni(TIniFile& ini)
{
    ini.WriteInteger(name_, "Background", background_);
    ini.WriteInteger(name_, "Foreground", foreground_);
    ini.WriteInteger(name_, "Style", StyleAsInteger());
    return true;
}

bool TTxHighlighterAttributes::LoadFromRegistry(TTxRegistry& reg)
{
    std::string back = reg.CurrentPath();
    if (!reg.OpenKeyReadOnly(name_))
        return false;
    if (reg.ValueExists("Background"))
        SetBackground(reg.ReadInteger("Background"));
    if (reg.ValueExists("Foreground"))
        SetForeground(reg.ReadInteger("Foreground"));
    if (reg.ValueExists("Style"))
        SetStyleFromInteger(reg.ReadInteger("Style"));
    reg.SetCurrentPath(back);
    return true;
}

bool TTxHighlighterAttributes::SaveToRegistry(TTxRegistry& reg)
{
    std::string back = reg.CurrentPath();
    if (!reg.OpenKey(name_, true))
        return false;
    reg.WriteInteger("Background", background_);
    reg.WriteInteger("Foreground", foreground_);
    reg.WriteInteger("Style", StyleAsInteger());
    reg.SetCurrentPath(back);
    return true;
}

bool TTxHighlighterAttributes::ImportForeignSettings(TTxRegistryRoot root, const std::string& keyPath,
                                                     const std::string& name, bool oldLayout)
{
    try {
        return oldLayout ? ImportOldLayout(root, keyPath, name) : ImportNewLayout(root, keyPath, name);
    } catch (const ERegistryException&) {
        return false;
    }
}

bool TTxHighlighterAttributes::ImportOldLayout(TTxRegistryRoot root, const std::string& keyPath,
                                               const std::string& name)
{
    TTxRegistry reg(root);
    if (!reg.OpenKeyReadOnly(keyPath) || !reg.ValueExists(name))
        return false;
    std::string text = reg.ReadString(name);
    std::vector<std::string> fields(7);
    std::size_t start = 0;
    for (std::string& f : fields) {
        if (start > text.size())
            break;
        std::size_t comma = text.find(',', start);
        f = text.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        start = comma == std::string::npos ? text.size() + 1 : comma + 1;
    }
    SetBackground(fields[4] == "1" ? clWindow : PaletteColor(StrToInt(fields[6])));
    SetForeground(fields[3] == "1" ? clWindowText : PaletteColor(StrToInt(fields[5])));
    const std::string& letters = fields[2];
    auto has = [&letters](char c) { return letters.find(c) != std::string::npos; };
    SetStyle(StyleFromBits(has('B'), has('I'), has('U')));
    return true;
}

bool TTxHighlighterAttributes::ImportNewLayout(TTxRegistryRoot root, const std::string& keyPath,
                                               const std::string& name)
{
    TTxRegistry reg(root);
    if (!reg.OpenKeyReadOnly(keyPath + "\\" + name))
        return false;
    auto hasColor = [&reg](const std::string& which) {
        return reg.ValueExists(which + " Color") || reg.ValueExists(which + " Color New");
    };
    static const char* const kFlags[] = {"Bold", "Italic", "Underline", "Default Foreground", "Default Background"};
    if (!hasColor("Foreground") || !hasColor("Background"))
        return false;
    for (const char* f : kFlags)
        if (!reg.ValueExists(f))
            return false;
    auto readColor = [&reg](const std::string& which) {
        if (reg.ValueExists(which + " Color"))
            return PaletteColor(reg.ReadInteger(which + " Color"));
        TColor c;
        std::string text = reg.ReadString(which + " Color New");
        if (!TryStringToColor(text, c))
            throw ERegistryException(Format("\"%s\" ist kein g\xFCltiger Farbwert", text.c_str()));
        return c;
    };
    auto flag = [&reg](const char* f) {
        std::string v = reg.ReadString(f);
        return !(AnsiSameText(v, "FALSE") || v == "0");
    };
    TColor fore = readColor("Foreground");
    TColor back = readColor("Background");
    SetBackground(flag("Default Background") ? clWindow : back);
    SetForeground(flag("Default Foreground") ? clWindowText : fore);
    SetStyle(StyleFromBits(flag("Bold"), flag("Italic"), flag("Underline")));
    return true;
}

// ---------------------------------------------------------------------------------------------
// Method chains

struct TTxMethodChain::Index {
    using Key = std::pair<const void*, const void*>;
    struct Hash {
        std::size_t operator()(const Key& k) const
        {
            return std::hash<const void*>()(k.first) * 31 ^ std::hash<const void*>()(k.second);
        }
    };
    std::unordered_multimap<Key, Entry*, Hash> live;
};

TTxMethodChain::TTxMethodChain() = default;
TTxMethodChain::TTxMethodChain(TTxExceptionHandler handler) : ExceptionHandler(std::move(handler)) {}
TTxMethodChain::~TTxMethodChain() = default;

void TTxMethodChain::Add(TTxNotifyMethod method)
{
    if (!index_)
        index_ = std::make_unique<Index>();
    auto e = std::make_shared<Entry>();
    e->method = std::move(method);
    index_->live.emplace(Index::Key(e->method.Data(), e->method.Code()), e.get());
    entries_.push_back(std::move(e));
}

void TTxMethodChain::Remove(const TTxNotifyMethod& method)
{
    if (!index_)
        return;
    const auto [first, last] = index_->live.equal_range(Index::Key(method.Data(), method.Code()));
    for (auto it = first; it != last; ++it) {
        it->second->removed = true;
        ++removed_;
    }
    index_->live.erase(first, last);
    if (removed_ > entries_.size() / 2) {
        std::erase_if(entries_, [](const std::shared_ptr<Entry>& e) { return e->removed; });
        removed_ = 0;
    }
}

void TTxMethodChain::Fire()
{
    // A handler may unhook itself or others; a snapshot keeps the walk valid.
    std::vector<std::shared_ptr<Entry>> snapshot = entries_;
    for (const auto& e : snapshot) {
        if (e->removed)
            continue;
        try {
            DoFire(e->method);
        } catch (const Exception& ex) {
            if (!DoHandleException(ex))
                return;
        }
    }
}

bool TTxMethodChain::DoHandleException(const Exception& e)
{
    if (!ExceptionHandler)
        throw;
    bool doContinue = true;
    try {
        ExceptionHandler(this, e, doContinue);
    } catch (...) {
        throw ETxMethodChain(Format(STxMethodChainError, ClassName()));
    }
    return doContinue;
}

// ---------------------------------------------------------------------------------------------
// Highlighter

TTxCustomHighlighter::TTxCustomHighlighter(QObject* owner) : QObject(owner), changeChain_(this)
{
    wordBreakChars_ = CharSetOf("!\"'()*+,-./:;=?[\\]^{|}");
}

TTxCustomHighlighter::~TTxCustomHighlighter()
{
    while (!attributes_.empty())
        attributes_.pop_back();
}

int TTxCustomHighlighter::AttributeCount() const
{
    return static_cast<int>(attributes_.size());
}

TTxHighlighterAttributes* TTxCustomHighlighter::AttributeByIndex(int index) const
{
    if (index < 0 || index >= static_cast<int>(attributes_.size()))
        return nullptr;
    return attributes_[static_cast<std::size_t>(index)].attr.get();
}

TTxCharSet TTxCustomHighlighter::IdentifierCharSet() const
{
    return CharRange(33, 255);
}

std::string TTxCustomHighlighter::LanguageTitle() const
{
    return STxUnknownLanguage;
}

bool TTxCustomHighlighter::ApplyUserSettings(int)
{
    return false;
}

void TTxCustomHighlighter::ListUserSettings(TStrings& list)
{
    list.Clear();
}

bool TTxCustomHighlighter::ReadFromRegistry(TTxRegistryRoot root, const std::string& keyPath)
{
    TTxRegistry reg(root);
    if (!reg.OpenKeyReadOnly(keyPath))
        return false;
    bool ok = true;
    for (int i = 0; i < AttributeCount(); ++i)
        ok = AttributeByIndex(i)->LoadFromRegistry(reg) && ok;
    return ok;
}

bool TTxCustomHighlighter::WriteToRegistry(TTxRegistryRoot root, const std::string& keyPath)
{
    TTxRegistry reg(root);
    if (!reg.OpenKey(keyPath, true))
        return false;
    for (int i = 0; i < AttributeCount(); ++i)
        AttributeByIndex(i)->SaveToRegistry(reg);
    return true;
}

void TTxCustomHighlighter::Assign(const TObject* source)
{
    auto* src = dynamic_cast<const TTxCustomHighlighter*>(source);
    if (!src)
        RaiseAssignError(source, "TTxCustomHighlighter");
    for (int k = 0; k < AttributeCount(); ++k) {
        TTxHighlighterAttributes* own = AttributeByIndex(k);
        for (int i = 0; i < src->AttributeCount(); ++i) {
            TTxHighlighterAttributes* theirs = src->AttributeByIndex(i);
            if (theirs && theirs->Name() == own->Name()) {
                own->Assign(theirs);
                break;
            }
        }
    }
    if (IsOfMyClass(*src))
        ChangeSampleSource(src->SampleSourceText());
    ChangeWordBreakChars(src->WordBreakChars());
    SetDefaultFilter(src->DefaultFilter());
    SetEnabled(src->Enabled());
}

bool TTxCustomHighlighter::IsOfMyClass(const TTxCustomHighlighter& other) const
{
    return typeid(other) == typeid(*this);
}

void TTxCustomHighlighter::Loaded()
{
    loading_ = false;
    AttributeChanged(nullptr);
}

void TTxCustomHighlighter::ScanToLineEnd()
{
    TTxTokenWalk walk(*this);
    walk.ContinueLine();
    walk.ScanToLineEnd();
}

bool TTxCustomHighlighter::NextLineToken(TTxTokenWalk& walk, TTxLineToken& token)
{
    return walk.NextWith(TTxScanningCalls{*this}, token);
}

int TTxCustomHighlighter::ScanRestOfLine(TTxTokenWalk& walk)
{
    return walk.ScanToLineEndWith(TTxScanningCalls{*this});
}

void TTxCustomHighlighter::BeginLineView(std::string_view lineText, int lineIndex)
{
    viewCopy_.assign(lineText);
    BeginLine(viewCopy_, lineIndex);
}

// ---------------------------------------------------------------------------------------------

void TTxCustomHighlighter::ResumeLineFrom(const TTxLineSource& source, int lineIndex, const TTxScanState& state,
                                          std::size_t need)
{
    ResumeLine(source.Whole(), lineIndex, state, need);
}

void TTxTokenWalk::BeginLine(std::string_view line, int lineIndex) { Start(line, lineIndex, kWholeLine); }

TTxTokenWalk::~TTxTokenWalk()
{
    if (marking_)
        h_.SetScanMarks(nullptr);
}

void TTxTokenWalk::Start(std::string_view line, int lineIndex, std::size_t need)
{
    ContinueLine();
    line_ = line;
    bounded_ = true;
    limit_ = line.size();
    AttachMarks();
    if (need < line.size())
        h_.BeginLineUpTo(line, lineIndex, need);
    else
        h_.BeginLineView(line, lineIndex);
}

void TTxTokenWalk::AttachMarks()
{
    h_.SetScanMarks(marks_);
    marking_ = marks_ != nullptr;
    marks_ = nullptr;
}

void TTxTokenWalk::ResumeLine(std::string_view line, int lineIndex, const TTxScanState& state, std::size_t need)
{
    ContinueLine();
    line_ = line;
    bounded_ = true;
    limit_ = line.size();
    end_ = std::min(state.tokenStart, state.pos);
    AttachMarks();
    h_.ResumeLine(line, lineIndex, state, need);
}

void TTxTokenWalk::ResumeLineFrom(const TTxLineSource& source, int lineIndex, const TTxScanState& state,
                                  std::size_t need)
{
    // Tokens that start before need may run on; their texts are cut this far past it, and the
    // token in progress at the state this far before it: a token of megabytes is not read whole.
    constexpr std::size_t kHeldPastNeed = 4096;
    ContinueLine();
    const std::size_t length = source.Length();
    const int held = std::max(std::min(state.tokenStart, state.pos), state.pos - static_cast<int>(kHeldPastNeed));
    const std::size_t from = std::min<std::size_t>(static_cast<std::size_t>(std::max(held, 0)), length);
    const std::size_t to = need >= length - std::min(length, kHeldPastNeed) ? length : need + kHeldPastNeed;
    line_ = source.Part(from, std::max(to, from) - from, part_);
    parted_ = true;
    lineBase_ = from;
    bounded_ = true;
    limit_ = length;
    end_ = std::min(state.tokenStart, state.pos);
    AttachMarks();
    h_.ResumeLineFrom(source, lineIndex, state, need);
}

void TTxTokenWalk::ContinueLine()
{
    line_ = std::string_view();
    parted_ = false;
    lineBase_ = 0;
    end_ = 0;
    empty_ = 0;
    advance_ = false;
    done_ = false;
    stuck_ = false;
    bounded_ = false;
    limit_ = std::numeric_limits<std::size_t>::max();
}

void TTxTokenWalk::BeginLine(std::string_view line, int lineIndex, std::uintptr_t range, std::size_t need)
{
    h_.RestoreRange(range);
    Start(line, lineIndex, need);
}

bool TTxTokenWalk::TakeRest(TTxLineToken& token)
{
    done_ = true;
    const std::size_t size = parted_ ? limit_ : line_.size();
    if (static_cast<std::size_t>(end_) >= size)
        return false;
    token.text = Held(end_, static_cast<int>(size) - end_);
    token.length = static_cast<int>(size) - end_;
    token.start = end_;
    token.kind = h_.CurrentTokenKind();
    token.attr = nullptr;
    token.rest = true;
    end_ = static_cast<int>(size);
    return true;
}

bool TTxTokenWalk::Next(TTxLineToken& token)
{
    return !done_ && bounded_ && h_.NextLineToken(*this, token);
}

int TTxTokenWalk::ScanToLineEnd()
{
    return done_ ? 0 : h_.ScanRestOfLine(*this);
}

std::uintptr_t TTxTokenWalk::EndRange(std::string_view line, int lineIndex, std::uintptr_t range)
{
    // A walk that keeps marks needs the states inside the line: it scans.
    std::uintptr_t end = 0;
    if (!marks_ && h_.LineEndRange(line, range, end)) {
        ContinueLine();
        done_ = true;
        return end;
    }
    BeginLine(line, lineIndex, range);
    ScanToLineEnd();
    return RangeState();
}

void TTxCustomHighlighter::SetEnabled(bool value)
{
    if (enabled_ != value) {
        enabled_ = value;
        AttributeChanged(nullptr);
    }
}

void TTxCustomHighlighter::HookAttributeChange(TTxNotifyMethod handler)
{
    changeChain_.Add(std::move(handler));
}

void TTxCustomHighlighter::UnhookAttributeChange(const TTxNotifyMethod& handler)
{
    changeChain_.Remove(handler);
}

bool TTxCustomHighlighter::LoadAttributesFromIni(const std::string& fileName)
{
    try {
        TIniFile ini(fileName);
        bool ok = true;
        for (int i = 0; i < AttributeCount(); ++i)
            ok = AttributeByIndex(i)->LoadFromIni(ini) && ok;
        return ok;
    } catch (const EFileError&) {
        return false;
    }
}

bool TTxCustomHighlighter::SaveAttributesToIni(const std::string& fileName)
{
    try {
        TIniFile ini(fileName);
        bool ok = true;
        for (int i = 0; i < AttributeCount(); ++i)
            ok = AttributeByIndex(i)->SaveToIni(ini) && ok;
        ini.UpdateFile();
        return ok;
    } catch (const EFileError&) {
        return false;
    }
}

void TTxCustomHighlighter::RegisterHighlighter(const char* className)
{
    TTxHighlighterList::Instance().Add(className);
}

void TTxCustomHighlighter::RegisterAttribute(TTxHighlighterAttributes* attr)
{
    std::unique_ptr<TTxHighlighterAttributes> owned(attr);
    const std::string& name = attr->Name();
    auto pos = std::lower_bound(attributes_.begin(), attributes_.end(), name,
                                [](const AttrEntry& e, const std::string& n) { return AnsiCompareText(e.name, n) < 0; });
    if (pos != attributes_.end() && AnsiCompareText(pos->name, name) == 0)
        throw EListError(STxDuplicateAttribute);
    attributes_.insert(pos, AttrEntry{name, std::move(owned)});
}

void TTxCustomHighlighter::ConnectAttributeChanges(const TNotifyEvent& handler)
{
    for (auto it = attributes_.rbegin(); it != attributes_.rend(); ++it) {
        it->attr->OnChange = handler;
        it->attr->SnapshotDefaults();
    }
}

void TTxCustomHighlighter::AttributeChanged(TObject* sender)
{
    if (loading_)
        return;
    changeChain_.Sender = sender;
    changeChain_.Fire();
}

// ---------------------------------------------------------------------------------------------

TTxHighlighterList& TTxHighlighterList::Instance()
{
    static TTxHighlighterList list;
    return list;
}

void TTxHighlighterList::Add(const char* className)
{
    if (std::find(classes_.begin(), classes_.end(), className) == classes_.end())
        classes_.emplace_back(className);
}

bool TryStringToColor(const std::string& text, TColor& color)
{
    struct Named { const char* name; TColor value; };
    static const Named kNames[] = {
        {"clBlack", clBlack}, {"clMaroon", clMaroon}, {"clGreen", clGreen}, {"clOlive", clOlive},
        {"clNavy", clNavy}, {"clPurple", clPurple}, {"clTeal", clTeal}, {"clGray", clGray},
        {"clSilver", clSilver}, {"clRed", clRed}, {"clLime", clLime}, {"clYellow", clYellow},
        {"clBlue", clBlue}, {"clFuchsia", clFuchsia}, {"clAqua", clAqua}, {"clWhite", clWhite},
        {"clNone", clNone}, {"clDefault", clDefault},
        {"clScrollBar", clScrollBar}, {"clBackground", clBackground}, {"clActiveCaption", clActiveCaption},
        {"clInactiveCaption", clInactiveCaption}, {"clMenu", clMenu}, {"clWindow", clWindow},
        {"clWindowFrame", clWindowFrame}, {"clMenuText", clMenuText}, {"clWindowText", clWindowText},
        {"clCaptionText", clCaptionText}, {"clActiveBorder", clActiveBorder},
        {"clInactiveBorder", clInactiveBorder}, {"clAppWorkSpace", clAppWorkSpace},
        {"clHighlight", clHighlight}, {"clHighlightText", clHighlightText}, {"clBtnFace", clBtnFace},
        {"clBtnShadow", clBtnShadow}, {"clGrayText", clGrayText}, {"clBtnText", clBtnText},
        {"clInactiveCaptionText", clInactiveCaptionText}, {"clBtnHighlight", clBtnHighlight},
        {"cl3DDkShadow", cl3DDkShadow}, {"cl3DLight", cl3DLight}, {"clInfoText", clInfoText},
        {"clInfoBk", clInfoBk},
    };
    for (const Named& n : kNames)
        if (AnsiSameText(text, n.name)) {
            color = n.value;
            return true;
        }
    if (text.empty())
        return false;
    bool hex = text[0] == '$';
    std::string digits = hex ? text.substr(1) : text;
    if (digits.empty())
        return false;
    errno = 0;
    char* end = nullptr;
    long long v = std::strtoll(digits.c_str(), &end, hex ? 16 : 10);
    if (errno != 0 || *end != '\0' || (hex && digits[0] == '-') || v < INT32_MIN || v > UINT32_MAX)
        return false;
    color = static_cast<TColor>(static_cast<uint32_t>(v));
    return true;
}
