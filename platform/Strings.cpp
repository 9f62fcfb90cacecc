// String-list base behaviour shared by every list.
#include "platform/Strings.h"
#include "platform/AtomicFile.h"
#include "platform/CodePage.h"
#include "platform/Exception.h"
#include <algorithm>
#include <fstream>
#include <sstream>

namespace {
const char* kIndexError = "List index out of bounds (%d)";

// Compares byte by byte after AnsiUpChar, as unsigned values, with no collation weights. When one
// text is the start of the other, the shorter comes first: "ab" before "ABC".
int CompareNoCase(std::string_view a, std::string_view b)
{
    std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        unsigned char ca = static_cast<unsigned char>(AnsiUpChar(a[i]));
        unsigned char cb = static_cast<unsigned char>(AnsiUpChar(b[i]));
        if (ca != cb)
            return ca < cb ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}
} // namespace

void TStrings::Put(int index, const std::string& s)
{
    // Fetched first, because Delete drops the object together with the line.
    TObject* obj = GetObject(index);
    Delete(index);
    InsertObject(index, s, obj);
}

TObject* TStrings::GetObject(int) const { return nullptr; }
void TStrings::PutObject(int, TObject*) {}

int TStrings::Add(const std::string& s)
{
    int index = Count();
    Insert(index, s);
    return index;
}

void TStrings::Exchange(int i, int j)
{
    BeginUpdate();
    // Line and object of i are saved before Put overwrites the slot. The objects need their own
    // moves, because Put keeps the object already at the index.
    std::string si = Get(i);
    TObject* oi = GetObject(i);
    Put(i, Get(j));
    PutObject(i, GetObject(j));
    Put(j, si);
    PutObject(j, oi);
    EndUpdate();
}

int TStrings::AddObject(const std::string& s, TObject* obj)
{
    // The index comes from Add, not from Count: a sorted TStringList files the line in its order,
    // and with dupIgnore the index may be that of an equal line already there, whose object is
    // then replaced.
    int index = Add(s);
    PutObject(index, obj);
    return index;
}

void TStrings::InsertObject(int index, const std::string& s, TObject* obj)
{
    Insert(index, s);
    PutObject(index, obj);
}

void TStrings::AddStrings(const TStrings& other)
{
    BeginUpdate();
    for (int i = 0; i < other.Count(); ++i)
        AddObject(other.Get(i), other.GetObject(i));
    EndUpdate();
}

void TStrings::Assign(const TStrings& other)
{
    // Clear would otherwise empty the source before it is read. Only lines and objects are copied;
    // CaseSensitive stays the target's own.
    if (&other == this)
        return;
    BeginUpdate();
    Clear();
    AddStrings(other);
    EndUpdate();
}

std::string TStrings::Text() const
{
    std::size_t size = 0;
    int n = Count();
    for (int i = 0; i < n; ++i)
        size += Get(i).size() + 2;
    std::string r;
    r.reserve(size);
    for (int i = 0; i < n; ++i) {
        r += Get(i);
        r += "\r\n";
    }
    return r;
}

void TStrings::SetText(std::string_view text)
{
    BeginUpdate();
    Clear();
    std::size_t p = 0, n = text.size();
    // An empty line between two breaks is kept, but the loop stops once p reaches the end:
    // "a\r\n\r\nb" gives "a", "" and "b", while "a\r\n" gives only "a".
    while (p < n) {
        std::size_t start = p;
        while (p < n && text[p] != '\r' && text[p] != '\n')
            ++p;
        Add(std::string(text.substr(start, p - start)));
        if (p < n && text[p] == '\r')
            ++p;
        if (p < n && text[p] == '\n')
            ++p;
    }
    EndUpdate();
}

int TStrings::CompareStrings(std::string_view a, std::string_view b) const
{
    if (CaseSensitive)
        return a.compare(b) < 0 ? -1 : (a == b ? 0 : 1);
    return CompareNoCase(a, b);
}

int TStrings::IndexOf(std::string_view s) const
{
    for (int i = 0; i < Count(); ++i)
        if (CompareStrings(Get(i), s) == 0)
            return i;
    return -1;
}

int TStrings::IndexOfName(std::string_view name) const
{
    for (int i = 0; i < Count(); ++i) {
        std::string line = Get(i);
        std::size_t eq = line.find('=');
        // Lines without '=' never match. The first '=' divides, so "a=b=c" has the name "a" and
        // the value "b=c".
        if (eq != std::string::npos && CompareStrings(std::string_view(line).substr(0, eq), name) == 0)
            return i;
    }
    return -1;
}

std::string TStrings::Names(int index) const
{
    std::string line = Get(index);
    std::size_t eq = line.find('=');
    return eq == std::string::npos ? std::string() : line.substr(0, eq);
}

std::string TStrings::ValueFromIndex(int index) const
{
    std::string line = Get(index);
    std::size_t eq = line.find('=');
    return eq == std::string::npos ? std::string() : line.substr(eq + 1);
}

std::string TStrings::Values(std::string_view name) const
{
    int i = IndexOfName(name);
    return i < 0 ? std::string() : ValueFromIndex(i);
}

void TStrings::SetValues(std::string_view name, const std::string& value)
{
    int i = IndexOfName(name);
    std::string line = std::string(name) + "=" + value;
    // An empty value means removal, so "Name=" is not stored here; when there is no such line,
    // nothing happens.
    if (value.empty()) {
        if (i >= 0)
            Delete(i);
    } else if (i < 0) {
        Add(line);
    } else {
        Put(i, line);
    }
}

// An empty item is written as "", so that a list holding one empty line differs from an empty
// list, whose comma text is empty. Quotes inside an item are doubled: a"b becomes "a""b".
std::string TStrings::CommaText() const
{
    std::string r;
    for (int i = 0; i < Count(); ++i) {
        std::string s = Get(i);
        // The reader splits unquoted items at commas and at every byte up to the blank.
        bool quote = s.empty() || std::any_of(s.begin(), s.end(), [](char c) {
            return static_cast<unsigned char>(c) <= ' ' || c == ',' || c == '"';
        });
        if (i > 0)
            r += ',';
        if (!quote) {
            r += s;
            continue;
        }
        r += '"';
        for (char c : s) {
            if (c == '"')
                r += '"';
            r += c;
        }
        r += '"';
    }
    return r;
}

// Reads what CommaText writes and also takes blanks alone as separators: the text a, "b ""c""" d,
// gives a, then b "c", then d, then an empty item. A quote left open takes the rest of the text
// into its item.
void TStrings::SetCommaText(std::string_view text)
{
    BeginUpdate();
    Clear();
    std::size_t p = 0, n = text.size();
    auto skipBlanks = [&] { while (p < n && static_cast<unsigned char>(text[p]) <= ' ') ++p; };
    skipBlanks();
    while (p < n) {
        std::string item;
        if (text[p] == '"') {
            ++p;
            while (p < n) {
                if (text[p] == '"') {
                    if (p + 1 < n && text[p + 1] == '"') {
                        item += '"';
                        p += 2;
                        continue;
                    }
                    ++p;
                    break;
                }
                item += text[p++];
            }
        } else {
            while (p < n && text[p] != ',' && static_cast<unsigned char>(text[p]) > ' ')
                item += text[p++];
        }
        Add(item);
        skipBlanks();
        if (p < n && text[p] == ',') {
            ++p;
            skipBlanks();
            // The loop ends here, so the empty item after a final comma must be added now.
            if (p >= n)
                Add(std::string());
        }
    }
    EndUpdate();
}

void TStrings::BeginUpdate()
{
    // The state changes while the count is still 0 going in and again once it is back at 0.
    if (updateCount_ == 0)
        SetUpdateState(true);
    ++updateCount_;
}

void TStrings::EndUpdate()
{
    // An EndUpdate without its BeginUpdate is ignored, so the count cannot go below 0.
    if (updateCount_ == 0)
        return;
    if (--updateCount_ == 0)
        SetUpdateState(false);
}

void TStrings::SetUpdateState(bool) {}

void TStrings::LoadFromFile(const std::string& fileName)
{
    // Opened and checked before SetText clears the list, so a file that cannot be opened leaves
    // the old lines in place. Binary mode hands the line breaks to SetText as they stand in the
    // file.
    std::ifstream in(fileName, std::ios::binary);
    if (!in)
        throw EFileError(Format("Datei \"%s\" kann nicht geöffnet werden", fileName.c_str()));
    std::ostringstream ss;
    ss << in.rdbuf();
    SetText(ss.str());
}

void TStrings::SaveToFile(const std::string& fileName) const
{
    TAtomicFile file(fileName);
    file.Write(Text());
    file.Commit();
}

std::vector<std::string> TStrings::ToVector() const
{
    std::vector<std::string> r;
    r.reserve(static_cast<std::size_t>(Count()));
    for (int i = 0; i < Count(); ++i)
        r.push_back(Get(i));
    return r;
}

// ---- TStringList ----

TStringList::TStringList(std::initializer_list<std::string> items)
{
    for (const auto& s : items)
        items_.push_back({s, nullptr});
}

TStringList::TStringList(const TStringList& other) : TStrings()
{
    // Event handlers and the update count are not copied. The object pointers in the items are, so
    // both lists refer to the same objects.
    CaseSensitive = other.CaseSensitive;
    Duplicates = other.Duplicates;
    sorted_ = other.sorted_;
    items_ = other.items_;
}

TStringList& TStringList::operator=(const TStringList& other)
{
    if (this != &other) {
        Changing();
        CaseSensitive = other.CaseSensitive;
        Duplicates = other.Duplicates;
        sorted_ = other.sorted_;
        items_ = other.items_;
        Changed();
    }
    return *this;
}

void TStringList::CheckIndex(int index, bool allowCount) const
{
    // With allowCount the place after the last item is valid too, as Insert needs for appending.
    // In an empty list the plain limit is -1, so every index throws.
    int limit = allowCount ? Count() : Count() - 1;
    if (index < 0 || index > limit)
        throw EListError(Format(kIndexError, index));
}

std::string TStringList::Get(int index) const
{
    CheckIndex(index);
    return items_[static_cast<std::size_t>(index)].text;
}

void TStringList::Put(int index, const std::string& s)
{
    // Checked before Changing, so a bad index throws without OnChanging having been raised.
    CheckIndex(index);
    Changing();
    items_[static_cast<std::size_t>(index)].text = s;
    Changed();
}

TObject* TStringList::GetObject(int index) const
{
    CheckIndex(index);
    return items_[static_cast<std::size_t>(index)].obj;
}

void TStringList::PutObject(int index, TObject* obj)
{
    CheckIndex(index);
    Changing();
    items_[static_cast<std::size_t>(index)].obj = obj;
    Changed();
}

void TStringList::Insert(int index, const std::string& s)
{
    CheckIndex(index, true);
    Changing();
    items_.insert(items_.begin() + index, Item{s, nullptr});
    Changed();
}

void TStringList::Delete(int index)
{
    CheckIndex(index);
    Changing();
    items_.erase(items_.begin() + index);
    Changed();
}

void TStringList::Clear()
{
    if (items_.empty())
        return;
    Changing();
    items_.clear();
    Changed();
}

int TStringList::Add(const std::string& s)
{
    if (!sorted_) {
        int index = Count();
        Insert(index, s);
        return index;
    }
    int index;
    // Find sets index whether or not it finds the line. dupIgnore returns the place of the equal
    // line without any event, dupError throws before anything changes, and dupAccept inserts in
    // front of the equal lines.
    if (Find(s, index)) {
        if (Duplicates == dupIgnore)
            return index;
        if (Duplicates == dupError)
            throw EListError("String list does not allow duplicates");
    }
    Changing();
    items_.insert(items_.begin() + index, Item{s, nullptr});
    Changed();
    return index;
}

void TStringList::Exchange(int i, int j)
{
    CheckIndex(i);
    CheckIndex(j);
    Changing();
    std::swap(items_[static_cast<std::size_t>(i)], items_[static_cast<std::size_t>(j)]);
    Changed();
}

int TStringList::IndexOf(std::string_view s) const
{
    if (!sorted_)
        return TStrings::IndexOf(s);
    int index;
    return Find(s, index) ? index : -1;
}

bool TStringList::Find(std::string_view s, int& index) const
{
    // With dupAccept the search runs on to the leftmost equal line, otherwise it stops at its
    // first hit: for "b" in "b", "b", "b" the index is 0 with dupAccept and 1 without. The lines
    // must already be in CompareStrings order, so after a change of CaseSensitive the list needs a
    // new Sort.
    return FindSorted(
        Count(), [&](int i) { return CompareStrings(items_[static_cast<std::size_t>(i)].text, s); },
        Duplicates == dupAccept, index);
}

void TStringList::Sort()
{
    Changing();
    // Stable, so lines that compare equal, such as "b" and "B" without CaseSensitive, keep their
    // order. sorted_ is not touched: after a lone Sort of an unsorted list, Add still appends.
    std::stable_sort(items_.begin(), items_.end(),
                     [this](const Item& a, const Item& b) { return CompareStrings(a.text, b.text) < 0; });
    Changed();
}

void TStringList::SetSorted(bool value)
{
    if (value == sorted_)
        return;
    // Add and IndexOf rely on Find once the flag is set, so the lines are put in order first.
    // Equal lines already present stay, whatever Duplicates says; switching off keeps the order.
    if (value)
        Sort();
    sorted_ = value;
}

// Both calls arrive with the count at 0, so Changing and Changed raise their events here, while
// calls inside the update stay silent. OnChange comes at the end even if nothing changed.
void TStringList::SetUpdateState(bool updating)
{
    if (updating)
        Changing();
    else
        Changed();
}

void TStringList::Changed()
{
    if (UpdateCount() == 0 && OnChange)
        OnChange(this);
}

void TStringList::Changing()
{
    if (UpdateCount() == 0 && OnChanging)
        OnChanging(this);
}
