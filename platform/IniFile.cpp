// INI file held as its lines, so that comments, blank lines and order survive every edit.
#include "platform/IniFile.h"
#include "platform/MergedFile.h"
#include "platform/Numbers.h"
#include "platform/AtomicFile.h"
#include "platform/RegularFile.h"
#include "platform/CodePage.h"
#include "platform/Exception.h"
#include "platform/SystemError.h"
#include "platform/Strings.h"
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <unordered_map>
#include <mutex>
#include <utility>
#include <vector>
#include <sys/stat.h>

namespace fs = std::filesystem;

namespace {

// Where the sections and keys of the lines are, so that a lookup need not read every line
// before the one it wants: with a session of thousands of tabs, saving or restoring it read the
// whole file for every value. Built when first needed; a line added at the end keeps it up to
// date, any other change of the lines drops it. Names are compared without regard to case, and
// the first of duplicate sections or keys counts.
class TLineIndex {
public:
    void Drop();
    int Section(const std::vector<std::string>& lines, std::string_view section);
    // One past the last line of the section whose header is at index header.
    int SectionEnd(const std::vector<std::string>& lines, int header);
    int Key(const std::vector<std::string>& lines, int header, std::string_view key);
    // The line of the section's last key, or the header when it has none.
    int LastKey(const std::vector<std::string>& lines, int header);
    // Takes in the line just added at the end.
    void Appended(const std::vector<std::string>& lines);

private:
    struct TKeys {
        std::unordered_map<std::string, int> first;
        int last = -1;
    };
    void Build(const std::vector<std::string>& lines);
    TKeys& KeysOf(const std::vector<std::string>& lines, int header);
    bool built_ = false;
    std::unordered_map<std::string, int> sections_;
    std::vector<int> headers_;
    std::unordered_map<int, TKeys> keys_; // by header line, for the sections looked into
};

// The lines of an INI text, with their index, and the edits every object makes on them.
struct TIniLines {
    std::vector<std::string> lines;
    TLineIndex index; // of lines

    void Assign(std::vector<std::string> text)
    {
        lines = std::move(text);
        index.Drop();
    }
    // Each answers whether the lines changed.
    bool Write(std::string_view section, std::string_view key, const std::string& value);
    bool Delete(std::string_view section, std::string_view key);
    bool Erase(std::string_view section);
    std::string Text(const std::string& lineBreak) const;
};

// What an object changed since it last wrote its file, kept so that a write puts exactly these
// changes into the file as it then is on disk and keeps whatever else another program wrote
// there meanwhile. Per section, in the order first touched: whether it was erased first, then
// each key's last value (none: deleted), in the order written. That is the whole effect of the
// edits on a section, since edits of different sections do not touch each other.
class TIniChanges {
public:
    bool Empty() const { return sections_.empty(); }
    void Clear()
    {
        sections_.clear();
        at_.clear();
    }
    void Wrote(std::string_view section, std::string_view key, const std::string& value)
    {
        Key(Section(section), key).value = value;
    }
    void Deleted(std::string_view section, std::string_view key) { Key(Section(section), key).value.reset(); }
    // What was written to the section before goes with it.
    void Erased(std::string_view section)
    {
        TSection& s = Section(section);
        s.erased = true;
        s.keys.clear();
        s.at.clear();
    }
    void ApplyTo(TIniLines& text) const
    {
        for (const TSection& s : sections_) {
            if (s.erased)
                text.Erase(s.name);
            for (const TKey& k : s.keys) {
                if (k.value)
                    text.Write(s.name, k.name, *k.value);
                else
                    text.Delete(s.name, k.name);
            }
        }
    }

private:
    struct TKey {
        std::string name;
        std::optional<std::string> value;
    };
    struct TSection {
        std::string name;
        bool erased = false;
        std::vector<TKey> keys;
        std::unordered_map<std::string, std::size_t> at; // by upper-case name
    };
    TSection& Section(std::string_view name);
    TKey& Key(TSection& section, std::string_view name);
    std::vector<TSection> sections_;
    std::unordered_map<std::string, std::size_t> at_; // by upper-case name
};

} // namespace

struct TIniFile::Store {
    std::string fileName; // as given by the caller; links are followed when it is written
    TIniLines text;
    std::string lineBreak = "\r\n";
    TIniChanges changes;  // not yet in the file
    bool replaced = false; // the whole text was set: it is written as it stands
    bool modified = false;
    bool unreadable = false;
    bool refusalTold = false; // the refusal to write an unreadable file was raised once
    std::string readError; // why the file could not be read; empty when it could
    bool writeThrough = false;
    bool deferred = false;
    bool pending = false;
    int updateCount = 0;
};

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view Trim(std::string_view s)
{
    std::size_t b = 0, e = s.size();
    while (b < e && IsBlank(s[b]))
        ++b;
    while (e > b && IsBlank(s[e - 1]))
        --e;
    return s.substr(b, e - b);
}

bool SameText(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i] != b[i] && AnsiUpChar(a[i]) != AnsiUpChar(b[i]))
            return false;
    return true;
}

enum class LineKind { Other, Section, Key };

// Classifies one line; name receives the trimmed section or key name.
LineKind Classify(std::string_view line, std::string_view& name)
{
    std::string_view t = Trim(line);
    if (t.empty() || t[0] == ';' || t[0] == '#')
        return LineKind::Other;
    if (t[0] == '[') {
        std::size_t close = t.find(']');
        name = Trim(t.substr(1, close == std::string_view::npos ? std::string_view::npos : close - 1));
        return LineKind::Section;
    }
    std::size_t eq = t.find('=');
    if (eq == std::string_view::npos)
        return LineKind::Other;
    name = Trim(t.substr(0, eq));
    return LineKind::Key;
}

std::string ValueOf(std::string_view line)
{
    std::string_view v = Trim(line.substr(line.find('=') + 1));
    if (v.size() >= 2 && v.front() == '"' && v.back() == '"')
        v = v.substr(1, v.size() - 2);
    return std::string(v);
}

// Names and values must not carry a line break into the file.
std::string OneLine(std::string_view s)
{
    std::string r(s);
    for (char& c : r)
        if (c == '\r' || c == '\n')
            c = ' ';
    return r;
}

std::string UpperName(std::string_view name)
{
    std::string r(name);
    for (char& c : r)
        c = AnsiUpChar(c);
    return r;
}

void TLineIndex::Drop()
{
    built_ = false;
    sections_.clear();
    headers_.clear();
    keys_.clear();
}

void TLineIndex::Build(const std::vector<std::string>& lines)
{
    Drop();
    std::string_view name;
    for (std::size_t i = 0; i < lines.size(); ++i)
        if (Classify(lines[i], name) == LineKind::Section) {
            headers_.push_back(static_cast<int>(i));
            sections_.emplace(UpperName(name), static_cast<int>(i));
        }
    built_ = true;
}

int TLineIndex::Section(const std::vector<std::string>& lines, std::string_view section)
{
    if (!built_)
        Build(lines);
    auto it = sections_.find(UpperName(section));
    return it == sections_.end() ? -1 : it->second;
}

int TLineIndex::SectionEnd(const std::vector<std::string>& lines, int header)
{
    if (!built_)
        Build(lines);
    auto next = std::upper_bound(headers_.begin(), headers_.end(), header);
    return next == headers_.end() ? static_cast<int>(lines.size()) : *next;
}

TLineIndex::TKeys& TLineIndex::KeysOf(const std::vector<std::string>& lines, int header)
{
    if (auto it = keys_.find(header); it != keys_.end())
        return it->second;
    TKeys& keys = keys_[header];
    keys.last = header;
    std::string_view name;
    const int end = SectionEnd(lines, header);
    for (int i = header + 1; i < end; ++i)
        if (Classify(lines[static_cast<std::size_t>(i)], name) == LineKind::Key) {
            keys.first.emplace(UpperName(name), i);
            keys.last = i;
        }
    return keys;
}

int TLineIndex::Key(const std::vector<std::string>& lines, int header, std::string_view key)
{
    if (header < 0)
        return -1;
    if (!built_)
        Build(lines);
    const TKeys& keys = KeysOf(lines, header);
    auto it = keys.first.find(UpperName(key));
    return it == keys.first.end() ? -1 : it->second;
}

int TLineIndex::LastKey(const std::vector<std::string>& lines, int header)
{
    if (!built_)
        Build(lines);
    return KeysOf(lines, header).last;
}

void TLineIndex::Appended(const std::vector<std::string>& lines)
{
    if (!built_)
        return;
    const int at = static_cast<int>(lines.size()) - 1;
    std::string_view name;
    switch (Classify(lines.back(), name)) {
    case LineKind::Section:
        headers_.push_back(at);
        sections_.emplace(UpperName(name), at);
        break;
    case LineKind::Key:
        if (!headers_.empty())
            if (auto it = keys_.find(headers_.back()); it != keys_.end()) {
                it->second.first.emplace(UpperName(name), at);
                it->second.last = at;
            }
        break;
    default:
        break;
    }
}

bool TIniLines::Write(std::string_view section, std::string_view key, const std::string& value)
{
    int header = index.Section(lines, section);
    int i = index.Key(lines, header, key);
    if (i >= 0) {
        std::string& line = lines[static_cast<std::size_t>(i)];
        std::string_view name;
        Classify(line, name);
        std::string rewritten = std::string(name) + "=" + OneLine(value);
        if (rewritten == line)
            return false;
        line = std::move(rewritten);
        return true;
    }
    std::string line = OneLine(Trim(key)) + "=" + OneLine(value);
    auto append = [&](std::string added) {
        lines.push_back(std::move(added));
        index.Appended(lines);
    };
    if (header < 0) {
        if (!lines.empty() && !Trim(lines.back()).empty())
            append(std::string());
        std::string title = "[";
        title += OneLine(Trim(section));
        title += ']';
        append(std::move(title));
        append(std::move(line));
    } else {
        // After the section's last key, so that blank lines and comments before the next
        // section stay with it.
        const int at = index.LastKey(lines, header) + 1;
        if (at == static_cast<int>(lines.size())) {
            append(std::move(line));
        } else {
            lines.insert(lines.begin() + at, std::move(line));
            index.Drop();
        }
    }
    return true;
}

bool TIniLines::Delete(std::string_view section, std::string_view key)
{
    int i = index.Key(lines, index.Section(lines, section), key);
    if (i < 0)
        return false;
    lines.erase(lines.begin() + i);
    index.Drop();
    return true;
}

bool TIniLines::Erase(std::string_view section)
{
    bool erased = false;
    for (int header; (header = index.Section(lines, section)) >= 0; erased = true) {
        lines.erase(lines.begin() + header, lines.begin() + index.SectionEnd(lines, header));
        index.Drop();
    }
    return erased;
}

std::string TIniLines::Text(const std::string& lineBreak) const
{
    std::string r;
    for (const std::string& line : lines) {
        r += line;
        r += lineBreak;
    }
    return r;
}

TIniChanges::TSection& TIniChanges::Section(std::string_view name)
{
    auto [it, added] = at_.emplace(UpperName(name), sections_.size());
    if (added)
        sections_.push_back(TSection{std::string(name), false, {}, {}});
    return sections_[it->second];
}

TIniChanges::TKey& TIniChanges::Key(TSection& section, std::string_view name)
{
    auto [it, added] = section.at.emplace(UpperName(name), section.keys.size());
    if (added)
        section.keys.push_back(TKey{std::string(name), std::nullopt});
    return section.keys[it->second];
}

} // namespace


namespace {

[[noreturn]] void WriteError(const std::string& path, int err)
{
    throw EFileError(Format("Die Datei \"%s\" kann nicht geschrieben werden: %s.", path.c_str(),
                            WriteErrorText(err).c_str()));
}

// The name objects on one file share their store by: absolute, "." and ".." taken out by the
// letters. Links are not resolved here: where a name leads is looked at only when it is written.
std::string StoreKey(const std::string& fileName)
{
    std::error_code ec;
    const fs::path p = fs::absolute(fs::path(fileName), ec);
    return ec ? fileName : p.lexically_normal().string();
}

// The key names of a section, or its "key=value" lines, in file order.
void ListKeys(const TIniLines& text, std::string_view section, TStrings& out, bool withValues)
{
    const std::vector<std::string>& lines = text.lines;
    TLineIndex& index = const_cast<TLineIndex&>(text.index);
    out.BeginUpdate();
    out.Clear();
    int header = index.Section(lines, section);
    if (header >= 0) {
        std::string_view name;
        int end = index.SectionEnd(lines, header);
        for (int i = header + 1; i < end; ++i) {
            const std::string& line = lines[static_cast<std::size_t>(i)];
            if (Classify(line, name) == LineKind::Key)
                out.Add(withValues ? std::string(name) + "=" + ValueOf(line) : std::string(name));
        }
    }
    out.EndUpdate();
}

std::vector<std::string> SplitLines(std::string_view text)
{
    TStringList list;
    list.SetText(text);
    return list.ToVector();
}

std::string DetectLineBreak(std::string_view text)
{
    std::size_t p = text.find_first_of("\r\n");
    if (p == std::string_view::npos)
        return "\r\n";
    if (text[p] == '\n')
        return "\n";
    return p + 1 < text.size() && text[p + 1] == '\n' ? "\r\n" : "\r";
}

} // namespace

std::shared_ptr<TIniFile::Store> TIniFile::SharedStore(const std::string& fileName)
{
    static std::mutex mutex;
    static std::map<std::string, std::weak_ptr<Store>> stores;
    std::string key = fileName.empty() ? fileName : StoreKey(fileName);
    std::lock_guard<std::mutex> lock(mutex);
    for (auto it = stores.begin(); it != stores.end();)
        it = it->second.expired() ? stores.erase(it) : std::next(it);
    if (auto existing = stores[key].lock())
        return existing;
    std::shared_ptr<Store> store = LoadStore(fileName);
    stores[key] = store;
    return store;
}

TIniFile::TIniFile(const std::string& fileName) : store_(LoadStore(fileName)) {}
TIniFile::TIniFile(std::shared_ptr<Store> store) : store_(std::move(store)) {}

std::unique_ptr<TIniFile> TIniFile::OpenShared(const std::string& fileName)
{
    return std::unique_ptr<TIniFile>(new TIniFile(SharedStore(fileName)));
}
TIniFile::~TIniFile()
{
    if (store_->deferred && store_->modified)
        RunReportingFailures([this] { UpdateFile(); });
}

const std::string& TIniFile::FileName() const { return store_->fileName; }

std::string TIniFile::ReadString(std::string_view section, std::string_view key, const std::string& def) const
{
    const auto& lines = store_->text.lines;
    TLineIndex& index = store_->text.index;
    int i = index.Key(lines, index.Section(lines, section), key);
    return i < 0 ? def : ValueOf(lines[static_cast<std::size_t>(i)]);
}

void TIniFile::WriteString(std::string_view section, std::string_view key, const std::string& value)
{
    if (!store_->text.Write(section, key, value))
        return;
    store_->changes.Wrote(section, key, value);
    Changed();
}

int TIniFile::ReadInteger(std::string_view section, std::string_view key, int def) const
{
    int v = def;
    return TryStrToInt(ReadString(section, key, std::string()), v) ? v : def;
}

void TIniFile::WriteInteger(std::string_view section, std::string_view key, int value)
{
    WriteString(section, key, std::to_string(value));
}

bool TIniFile::ReadBool(std::string_view section, std::string_view key, bool def) const
{
    return ReadInteger(section, key, def ? 1 : 0) != 0;
}

void TIniFile::WriteBool(std::string_view section, std::string_view key, bool value)
{
    WriteString(section, key, value ? "1" : "0");
}

bool TIniFile::SectionExists(std::string_view section) const
{
    return store_->text.index.Section(store_->text.lines, section) >= 0;
}

bool TIniFile::ValueExists(std::string_view section, std::string_view key) const
{
    const auto& lines = store_->text.lines;
    TLineIndex& index = store_->text.index;
    return index.Key(lines, index.Section(lines, section), key) >= 0;
}

// An erase or delete is kept for the file even where this object did not see the section or
// key: another program may have written it meanwhile, and what is erased stays erased.
void TIniFile::EraseSection(std::string_view section)
{
    store_->text.Erase(section);
    store_->changes.Erased(section);
    Changed();
}

void TIniFile::DeleteKey(std::string_view section, std::string_view key)
{
    store_->text.Delete(section, key);
    store_->changes.Deleted(section, key);
    Changed();
}

void TIniFile::ReadSections(TStrings& out) const
{
    out.BeginUpdate();
    out.Clear();
    std::string_view name;
    std::vector<std::string_view> seen;
    for (const std::string& line : store_->text.lines) {
        if (Classify(line, name) != LineKind::Section)
            continue;
        bool dup = false;
        for (std::string_view s : seen)
            dup = dup || SameText(s, name);
        if (!dup) {
            seen.push_back(name);
            out.Add(std::string(name));
        }
    }
    out.EndUpdate();
}

void TIniFile::ReadSection(std::string_view section, TStrings& out) const
{
    ListKeys(store_->text, section, out, false);
}

void TIniFile::ReadSectionValues(std::string_view section, TStrings& out) const
{
    ListKeys(store_->text, section, out, true);
}

std::string TIniFile::Text() const { return store_->text.Text(store_->lineBreak); }

void TIniFile::SetText(std::string_view text)
{
    store_->text.Assign(SplitLines(text));
    store_->changes.Clear();
    store_->replaced = true;
    Changed();
}

bool TIniFile::Modified() const { return store_->modified; }

bool TIniFile::WriteThrough() const { return store_->writeThrough; }
void TIniFile::SetWriteThrough(bool value) { store_->writeThrough = value; }

bool TIniFile::DeferredWrites() const { return store_->deferred; }
void TIniFile::SetDeferredWrites(bool value) { store_->deferred = value; }

void TIniFile::BeginUpdate() { ++store_->updateCount; }

void TIniFile::EndUpdate()
{
    if (store_->updateCount > 0 && --store_->updateCount == 0 &&
        (store_->pending || (store_->deferred && store_->modified))) {
        store_->pending = false;
        UpdateFile();
    }
}

void TIniFile::Batch(const std::function<void()>& changes)
{
    BeginUpdate();
    try {
        changes();
    } catch (...) {
        // What was changed before the failure still reaches the file; the failure is the one told.
        try {
            EndUpdate();
        } catch (const std::exception&) {
        }
        throw;
    }
    EndUpdate();
}

void TIniFile::Changed()
{
    store_->modified = true;
    if (!store_->writeThrough)
        return;
    if (store_->updateCount > 0)
        store_->pending = true;
    else
        UpdateFile();
}

const std::string& TIniFile::ReadError() const { return store_->readError; }

void TIniFile::UpdateFile()
{
    Store& st = *store_;
    if (!st.modified)
        return;
    auto done = [&st] {
        st.changes.Clear();
        st.replaced = false;
        st.modified = false;
        st.pending = false;
    };
    if (st.fileName.empty()) {
        done();
        return;
    }
    if (st.unreadable) {
        // Said once per store: the handles that share it all flush at exit, and each would only
        // repeat it.
        if (std::exchange(st.refusalTold, true))
            return;
        throw EFileError(Format("Die Datei \"%s\" konnte nicht gelesen werden und wird deshalb nicht überschrieben.",
                                st.fileName.c_str()));
    }
    // A link the writer would not follow is told as such, once.
    try {
        TAtomicFile::CheckLinks(st.fileName);
    } catch (const EFileError&) {
        done();
        if (std::exchange(st.refusalTold, true))
            return;
        throw;
    }
    try {
        // Where the name leads is decided now, by the writer's rules, and what stands there is
        // read again under the lock: this object's changes go into the file as it is, and
        // whatever another instance wrote meanwhile stays. The read does not follow a link that
        // took the place the writer decided on since.
        TIniLines merged;
        std::string lineBreak = st.lineBreak;
        MergeIntoFile(st.fileName, kMaxIniFileBytes, [&](const std::string* now) {
            if (st.replaced) {
                merged.Assign(st.text.lines);
            } else {
                if (now) {
                    lineBreak = DetectLineBreak(*now);
                    merged.Assign(SplitLines(*now));
                }
                st.changes.ApplyTo(merged);
            }
            return merged.Text(lineBreak);
        });
        st.text = std::move(merged);
        st.lineBreak = std::move(lineBreak);
    } catch (const EAtomicFileError& e) {
        WriteError(st.fileName, e.Error());
    }
    done();
}

std::shared_ptr<TIniFile::Store> TIniFile::LoadStore(const std::string& fileName)
{
    auto st = std::make_shared<Store>();
    st->fileName = fileName;
    if (fileName.empty())
        return st;
    std::string text;
    int err = 0;
    switch (ReadRegularFile(fileName, text, kMaxIniFileBytes, &err)) {
    case TReadFileResult::Done:
        break;
    case TReadFileResult::Missing:
        return st;
    case TReadFileResult::NotRegular:
        // A pipe here would block the reader, and writing over it would lose what it is.
        st->unreadable = true;
        st->readError = Format("Datei \"%s\" ist keine reguläre Datei.", fileName.c_str());
        return st;
    case TReadFileResult::TooLarge:
        st->unreadable = true;
        st->readError = Format("Datei \"%s\" ist größer als %d MB und wird nicht gelesen.", fileName.c_str(),
                               static_cast<int>(kMaxIniFileBytes >> 20));
        return st;
    case TReadFileResult::Failed:
        st->unreadable = true;
        st->readError = Format("Die Datei \"%s\" konnte nicht gelesen werden: %s.", fileName.c_str(),
                               SystemErrorText(err).c_str());
        return st;
    }
    st->lineBreak = DetectLineBreak(text);
    st->text.Assign(SplitLines(text));
    return st;
}
