// String lists, streams and exceptions of the script library.
#include "components/ScriptClasses.h"
#include "components/ScriptLibrary.h"
#include "components/ScriptParser.h"
#include "components/ScriptRuntime.h"
#include "platform/AtomicFile.h"
#include "platform/CodePage.h"
#include "platform/RegularFile.h"
#include "platform/SystemError.h"
#include <QFile>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_map>

namespace script {
namespace {

// ---- members -------------------------------------------------------------------------------

enum Member {
    // every object
    mFree, mClassName,
    // exceptions
    mMessage,
    // string lists
    mAdd, mAddObject, mAppend, mInsert, mInsertObject, mDelete, mClear, mIndexOf, mIndexOfName, mIndexOfObject,
    mExchange, mMove, mSort, mCustomSort, mFind, mAddStrings, mAssign, mLoadFromFile, mSaveToFile, mLoadFromStream,
    mSaveToStream, mBeginUpdate, mEndUpdate, mSorted, mDuplicates, mCaseSensitive, mCount, mStrings, mObjects,
    mNames, mValues, mValueFromIndex, mNameValueSeparator, mText, mCommaText, mDelimitedText, mDelimiter,
    mQuoteChar, mStrictDelimiter,
    // streams
    mRead, mWrite, mReadBuffer, mWriteBuffer, mSeek, mCopyFrom, mReadByte, mWriteByte, mPosition, mSize,
    // The memory streams' Clear, LoadFromFile and the like need ids of their own: the string lists
    // have members of the same names, and RunMember picks the action by id alone.
    mStreamClear, mStreamLoadFromFile, mStreamSaveToFile, mStreamLoadFromStream, mStreamSaveToStream, mSetSize,
    mDataString, mReadString, mWriteString, mFileName,
};

// Groups: o every object, e exceptions, l string lists, s streams, m memory streams, t string
// streams, f file streams. Parameter and result codes as CheckArgument reads them, and: o an
// object (or nil), L a string list, T a stream, u an untyped buffer variable, n an ordinal (a
// TSeekOrigin too), p a TDuplicates, C a list's compare function (TStringListSortCompare).
// Properties take their codes as index parameters; w marks those that may be assigned.
struct MemberSignature {
    // In lower case, as FindMember compares it byte for byte with the name it is given.
    const char* name;
    Member id;
    char group;
    char result;
    // One code letter for each parameter. CheckMember takes the length of this string as the exact
    // argument count, so a member cannot have optional parameters.
    const char* params;
    bool property = false;
    bool settable = false;
};

// Row order matters where a class belongs to several groups with a member of the same name:
// FindMember lets a later row replace an earlier one, except that a row of group 'o' replaces
// nothing. Rows of a more derived group therefore belong below those of the group it extends.
const MemberSignature kMembers[] = {
    {"free", mFree, 'o', '-', ""},
    {"classname", mClassName, 'o', 's', "", true},
    {"message", mMessage, 'e', 's', "", true, true},
    {"add", mAdd, 'l', 'i', "s"},
    {"addobject", mAddObject, 'l', 'i', "so"},
    {"append", mAppend, 'l', '-', "s"},
    {"insert", mInsert, 'l', '-', "is"},
    {"insertobject", mInsertObject, 'l', '-', "iso"},
    {"delete", mDelete, 'l', '-', "i"},
    {"clear", mClear, 'l', '-', ""},
    {"indexof", mIndexOf, 'l', 'i', "s"},
    {"indexofname", mIndexOfName, 'l', 'i', "s"},
    {"indexofobject", mIndexOfObject, 'l', 'i', "o"},
    {"exchange", mExchange, 'l', '-', "ii"},
    {"move", mMove, 'l', '-', "ii"},
    {"sort", mSort, 'l', '-', ""},
    {"customsort", mCustomSort, 'l', '-', "C"},
    {"find", mFind, 'l', 'b', "sI"},
    {"addstrings", mAddStrings, 'l', '-', "L"},
    {"assign", mAssign, 'l', '-', "L"},
    {"loadfromfile", mLoadFromFile, 'l', '-', "s"},
    {"savetofile", mSaveToFile, 'l', '-', "s"},
    {"loadfromstream", mLoadFromStream, 'l', '-', "T"},
    {"savetostream", mSaveToStream, 'l', '-', "T"},
    {"beginupdate", mBeginUpdate, 'l', '-', ""},
    {"endupdate", mEndUpdate, 'l', '-', ""},
    {"sorted", mSorted, 'l', 'b', "", true, true},
    {"duplicates", mDuplicates, 'l', 'p', "", true, true},
    {"casesensitive", mCaseSensitive, 'l', 'b', "", true, true},
    {"count", mCount, 'l', 'i', "", true},
    {"strings", mStrings, 'l', 's', "i", true, true},
    {"objects", mObjects, 'l', 'o', "i", true, true},
    {"names", mNames, 'l', 's', "i", true},
    {"values", mValues, 'l', 's', "s", true, true},
    {"valuefromindex", mValueFromIndex, 'l', 's', "i", true, true},
    {"namevalueseparator", mNameValueSeparator, 'l', 'c', "", true, true},
    {"text", mText, 'l', 's', "", true, true},
    {"commatext", mCommaText, 'l', 's', "", true, true},
    {"delimitedtext", mDelimitedText, 'l', 's', "", true, true},
    {"delimiter", mDelimiter, 'l', 'c', "", true, true},
    {"quotechar", mQuoteChar, 'l', 'c', "", true, true},
    {"strictdelimiter", mStrictDelimiter, 'l', 'b', "", true, true},
    {"read", mRead, 's', 'i', "ui"},
    {"write", mWrite, 's', 'i', "ui"},
    {"readbuffer", mReadBuffer, 's', '-', "ui"},
    {"writebuffer", mWriteBuffer, 's', '-', "ui"},
    {"seek", mSeek, 's', 'j', "jn"},
    {"copyfrom", mCopyFrom, 's', 'j', "Tj"},
    {"readbyte", mReadByte, 's', 'i', ""},
    {"writebyte", mWriteByte, 's', '-', "i"},
    {"position", mPosition, 's', 'j', "", true, true},
    {"size", mSize, 's', 'j', "", true, true},
    {"clear", mStreamClear, 'm', '-', ""},
    {"loadfromfile", mStreamLoadFromFile, 'm', '-', "s"},
    {"savetofile", mStreamSaveToFile, 'm', '-', "s"},
    {"loadfromstream", mStreamLoadFromStream, 'm', '-', "T"},
    {"savetostream", mStreamSaveToStream, 'm', '-', "T"},
    {"setsize", mSetSize, 'm', '-', "j"},
    {"datastring", mDataString, 't', 's', "", true},
    {"readstring", mReadString, 't', 's', "i"},
    {"writestring", mWriteString, 't', '-', "s"},
    {"filename", mFileName, 'f', 's', "", true},
};

// A linear search by id. An id that no row carries gives the first row, so the reference is valid
// for any number.
const MemberSignature& MemberOf(int id)
{
    for (const MemberSignature& m : kMembers)
        if (m.id == id)
            return m;
    return kMembers[0];
}

// The groups overlap: 'o' holds for every class, and a memory stream is in 's' as well as 'm'. A
// group letter not listed here matches no class, which makes its rows unreachable.
bool InGroup(const ClassInfo* cls, char group)
{
    switch (group) {
    case 'o': return true;
    case 'e': return cls->InheritsFrom(&kExceptionClass);
    case 'l': return cls->isList;
    case 's': return cls->isStream;
    case 'm': return cls->InheritsFrom(&kMemoryStreamClass);
    case 't': return cls->InheritsFrom(&kStringStreamClass);
    case 'f': return cls->InheritsFrom(&kFileStreamClass);
    }
    return false;
}

// function(List: TStringList; Index1, Index2: Integer): Integer, which CustomSort calls.
const Type* ListCompareType()
{
    // Both objects are static because the returned pointer is kept in checked expressions and the
    // type points to the header through sig. Later calls give the same pointer again.
    static const Routine header = [] {
        Routine r;
        r.name = "TStringListSortCompare";
        const Type* list = ClassType(&kStringListClass);
        r.params = {{"list", list, ParamMode::Value}, {"index1", &kIntegerType, ParamMode::Value},
                    {"index2", &kIntegerType, ParamMode::Value}};
        r.result = &kIntegerType;
        return r;
    }();
    static const Type type = [] {
        Type t;
        t.kind = TypeKind::Proc;
        t.name = "TStringListSortCompare";
        t.sig = &header;
        return t;
    }();
    return &type;
}

// Resolves the codes that this unit adds and leaves the rest to ResultOfCode. CheckMember uses it
// for results, CheckMemberArgument for the class and function codes, so a letter means the same
// type in both places.
const Type* TypeOfCode(char code)
{
    switch (code) {
    case 'C': return ListCompareType();
    case 'o': return ClassType(&kObjectClass);
    case 'L': return ClassType(&kStringsClass);
    case 'T': return ClassType(&kStreamClass);
    case 'p': return LibraryTypes().FindType("tduplicates");
    default: return ResultOfCode(code);
    }
}

// Bytes of one value of a type that an untyped buffer may hold; 0 for others.
int CellSize(const Type* t)
{
    switch (t->kind) {
    // The declared width decides, so a 16-bit integer type takes 2 bytes in a buffer, whatever
    // room its Value uses in memory.
    case TypeKind::Integer: return t->bits / 8;
    case TypeKind::Int64:
    case TypeKind::Double: return 8;
    case TypeKind::Char:
    case TypeKind::Boolean: return 1;
    // The size of one innermost element, not of the whole array: it tells CheckBuffer that the
    // elements can be turned into bytes. The total comes from Buffer::Capacity, which adds up the
    // cells that Flatten made.
    case TypeKind::StaticArray: return CellSize(t->elem);
    default: return IsOrdinal(t) ? 4 : 0; // enumerations
    }
}

// LiesInPlace admits record fields too. Leaving them out means that neither a field itself nor a
// character of a string field can serve as a buffer.
bool IsPlace(const Expr& e) { return LiesInPlace(e) && e.kind != ExprKind::Field; }

// A variable whose bytes a stream reads or writes: a variable of a simple type, a static array of
// them, an element (the array from it on) or a character of a string variable (the string from it
// on, as S[1] passes the whole text).
bool CheckBuffer(const ExprP& e, std::string& error)
{
    // A string passed whole has a cell size of 0 and fails the second test, which is why a script
    // passes S[1]. The character form asks that the string itself lies in a variable, because
    // BufferOf needs a reference to it and not to a copy.
    bool ok = e->isVariable && ((e->kind == ExprKind::StrIndex && IsPlace(*e->a)) ||
                                (IsPlace(*e) && CellSize(e->type) > 0));
    if (!ok)
        error = "Puffer erwartet: eine Variable einfachen Typs, ein statisches Array, A[i] oder S[i]";
    return ok;
}

bool CheckMemberArgument(char code, ExprP& a, std::string& error)
{
    switch (code) {
    case 'o':
    case 'L':
    case 'T':
    case 'C':
        return CheckType(a, TypeOfCode(code), error);
    case 'u':
        return CheckBuffer(a, error);
    case 'n':
        // Any ordinal type passes, so Seek takes the enumeration value soCurrent as well as the
        // number constant soFromCurrent. Both are 1.
        if (IsOrdinal(a->type))
            return true;
        error = "Ordinaler Ausdruck erwartet";
        return false;
    default:
        return CheckArgument(code, a, error);
    }
}

// ---- string lists ----------------------------------------------------------------------------

struct ListItem {
    std::string text;
    // Shared with the script's variables. Removing the item drops this reference and does not mark
    // the object as freed.
    std::shared_ptr<ObjectData> obj;
};

// The order must match the names registered for TDuplicates in RegisterClassTypes: an assignment
// to the Duplicates property stores the script's ordinal in the list unchanged.
enum Duplicates { dupIgnore, dupAccept, dupError };

// The list's methods have no interpreter at hand, so the error travels as a thrown Fault that
// carries its exception class.
[[noreturn]] void ListError(const std::string& message) { throw Fault{&kListErrorClass, message}; }

// The state behind a string list object. While sorted is set, lookups halve the range and so
// depend on the items being in the order of Compare. For that reason Add finds the place itself,
// Insert and Put refuse, and a change of case sensitivity sorts again.
struct ScriptList : ObjectPayload {
    std::vector<ListItem> items;
    bool sorted = false;
    bool caseSensitive = false;
    bool strictDelimiter = false;
    // Consulted by Add in a sorted list; an unsorted list takes doubles whatever this says.
    int64_t duplicates = dupIgnore;
    char delimiter = ',';
    char quoteChar = '"';
    char nameValueSeparator = '=';
    int updateCount = 0;

    int Count() const { return static_cast<int>(items.size()); }
    // Sorting, the binary search and the linear searches all compare through here, so order and
    // lookup agree. A change of caseSensitive changes the order itself.
    int Compare(const std::string& a, const std::string& b) const
    {
        return AnsiCompareStrings(a, b, !caseSensitive);
    }
    // Tests the 64-bit index before it is narrowed to int, so a huge value cannot wrap into the
    // valid range. With three items, 0 to 2 pass; 3 passes with allowCount, as the place to insert
    // after the last one.
    int Checked(int64_t i, bool allowCount = false) const
    {
        if (i < 0 || i > Count() - (allowCount ? 0 : 1))
            ListError(A("Listenindex außerhalb des gültigen Bereichs (") + std::to_string(i) + ")");
        return static_cast<int>(i);
    }
    // Binary search of a sorted list; false with the insertion point when absent.
    bool Find(const std::string& s, int& index) const
    {
        // The result means something only for items in Compare order. IndexOf and Add come here
        // when sorted is set, and the script's Find member refuses an unsorted list first.
        return FindSorted(
            Count(), [&](int i) { return Compare(items[static_cast<std::size_t>(i)].text, s); },
            duplicates == dupAccept, index);
    }
    int IndexOf(const std::string& s) const
    {
        if (sorted) {
            int i = 0;
            return Find(s, i) ? i : -1;
        }
        // Without an order the first match from the top counts.
        for (int i = 0; i < Count(); ++i)
            if (Compare(items[static_cast<std::size_t>(i)].text, s) == 0)
                return i;
        return -1;
    }
    int Add(const std::string& s, std::shared_ptr<ObjectData> obj)
    {
        // The end is the place for an unsorted list. In a sorted one Find overwrites it, with the
        // position of the equal item or with the insertion point.
        int at = Count();
        if (sorted && Find(s, at)) {
            // The new text and its object are dropped, and the caller gets the position of the
            // item already there. With dupAccept neither test applies and the item goes in at the
            // position Find gave.
            if (duplicates == dupIgnore)
                return at;
            if (duplicates == dupError)
                ListError(A("Die Liste erlaubt keine doppelten Einträge"));
        }
        items.insert(items.begin() + at, {s, std::move(obj)});
        return at;
    }
    void Insert(int64_t i, const std::string& s, std::shared_ptr<ObjectData> obj)
    {
        // A position chosen by the caller could break the order that Find relies on.
        if (sorted)
            ListError(A("Nicht möglich in einer sortierten Liste"));
        int at = Checked(i, true);
        items.insert(items.begin() + at, {s, std::move(obj)});
    }
    void Sort()
    {
        // The sort is stable, so lines that compare equal, such as "A" and "a" when case is
        // ignored, keep their relative order. The sorted flag is left alone: this orders the list
        // once.
        std::stable_sort(items.begin(), items.end(),
                         [this](const ListItem& a, const ListItem& b) { return Compare(a.text, b.text) < 0; });
    }
    void SetSorted(bool on)
    {
        // Sorting comes before the flag is set, since lookups trust the order from then on.
        // Doubles already present stay, and switching the flag off leaves the items where they
        // are.
        if (on && !sorted)
            Sort();
        sorted = on;
    }
    // The name and value of "Name=Value" lines.
    std::size_t SeparatorAt(int i) const { return items[static_cast<std::size_t>(i)].text.find(nameValueSeparator); }
    // The first separator splits the line, so "a=b=c" has the name "a" and the value "b=c". A line
    // without a separator has an empty name.
    std::string Name(int i) const
    {
        std::size_t p = SeparatorAt(i);
        return p == std::string::npos ? std::string() : items[static_cast<std::size_t>(i)].text.substr(0, p);
    }
    // For a line without a separator the whole line is the value.
    std::string ValueAt(int i) const
    {
        const std::string& t = items[static_cast<std::size_t>(i)].text;
        std::size_t p = SeparatorAt(i);
        return p == std::string::npos ? t : t.substr(p + 1);
    }
    // Searches line by line even in a sorted list, since the items are ordered by their whole
    // text. Lines without a separator are skipped, so an empty name finds "=x" but not "x".
    int IndexOfName(const std::string& name) const
    {
        for (int i = 0; i < Count(); ++i) {
            std::size_t p = SeparatorAt(i);
            if (p != std::string::npos && Compare(items[static_cast<std::size_t>(i)].text.substr(0, p), name) == 0)
                return i;
        }
        return -1;
    }
    void SetValue(const std::string& name, const std::string& value)
    {
        int i = IndexOfName(name);
        std::string line = name + nameValueSeparator + value;
        // An empty value removes the line, or does nothing when the name is unknown.
        if (value.empty()) {
            if (i >= 0)
                items.erase(items.begin() + i);
        } else if (i >= 0) {
            // Put changes the text alone, so the item keeps its object. In a sorted list Put
            // raises the list error.
            Put(i, line);
        } else {
            // A new name goes through Add and so lands at its sorted place in a sorted list, at
            // the end otherwise.
            Add(line, nullptr);
        }
    }
    // The index must have passed Checked or come from a search; it is not tested here.
    void Put(int i, const std::string& s)
    {
        if (sorted)
            ListError(A("Nicht möglich in einer sortierten Liste"));
        items[static_cast<std::size_t>(i)].text = s;
    }
    // The exact length of Text(), worked out in 64 bits without building it, so that callers can
    // hold it against the interpreter's limit before memory is taken. "ab" and "c" give 4 + 3 = 7.
    uint64_t TextSize() const
    {
        uint64_t n = 0;
        for (const ListItem& it : items)
            n += it.text.size() + 2;
        return n;
    }
    // The last line gets its break too. That keeps an empty list ("") apart from one empty item
    // (CR LF), and SetText reads both back as they were.
    std::string Text() const
    {
        std::string r;
        for (const ListItem& it : items)
            r += it.text + "\r\n";
        return r;
    }
    // Lines end at CR LF, CR or LF; a break at the very end starts no further line.
    void SetText(const std::string& text)
    {
        // The old lines go first; the new ones pass through Add, so a sorted list orders them and
        // applies its rule for doubles.
        items.clear();
        std::size_t start = 0;
        while (start < text.size()) {
            std::size_t end = text.find_first_of("\r\n", start);
            if (end == std::string::npos) {
                Add(text.substr(start), nullptr);
                return;
            }
            Add(text.substr(start, end - start), nullptr);
            // CR LF counts as one break. In "a", CR LF, LF, "b" the first break skips two bytes
            // and the second one byte, which gives the three lines "a", "" and "b".
            start = end + (text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n' ? 2 : 1);
        }
    }
    // Items joined by the delimiter; an item holding a blank, a control character, the quote or the
    // delimiter is quoted (an only item that is empty too).
    std::string DelimitedText(char delim, char quote, bool strict) const
    {
        std::string r;
        for (int i = 0; i < Count(); ++i) {
            const std::string& s = items[static_cast<std::size_t>(i)].text;
            bool quoteIt = false;
            // The cast matters: where char is signed, bytes from 128 up would be negative and
            // count as control characters. In strict mode blanks do not call for quotes, because
            // SetDelimitedText does not split at them then.
            for (char c : s)
                if ((!strict && static_cast<unsigned char>(c) <= ' ') || c == quote || c == delim)
                    quoteIt = true;
            if (i > 0)
                r += delim;
            if (quoteIt) {
                r += quote;
                for (char c : s) {
                    r += c;
                    // A quote inside the item is doubled so that reading can tell it from the
                    // closing one. With comma and double quote, the items a b, c"d and e become "a
                    // b","c""d",e.
                    if (c == quote)
                        r += quote;
                }
                r += quote;
            } else {
                r += s;
            }
        }
        // One empty item would otherwise give empty text, which SetDelimitedText reads as no items
        // at all. Two quotes read back as one empty item.
        if (Count() == 1 && items[0].text.empty())
            r = std::string(2, quote);
        return r;
    }
    // Splits at the delimiter, and (unless strict) at blanks and control characters outside quotes.
    void SetDelimitedText(const std::string& text, char delim, char quote, bool strict)
    {
        items.clear();
        std::size_t i = 0, n = text.size();
        // In strict mode nothing is blank, so spaces stay in the items and the delimiter alone
        // separates.
        auto isBlank = [&](char c) { return !strict && static_cast<unsigned char>(c) <= ' '; };
        while (i < n && isBlank(text[i]))
            ++i;
        // Text that is empty or all blanks gives an empty list, not one empty item.
        if (i >= n)
            return;
        // At the top of each round i is below n and stands on the first character of an item, or
        // on the delimiter when the item is empty. With a comma, the text a, "b c" d gives the
        // items a, b c and d: a blank alone separates as well.
        for (;;) {
            std::string item;
            if (text[i] == quote) {
                ++i;
                while (i < n) {
                    // Two quotes in a row stand for one quote character; a single one closes the
                    // quoted part. If none closes it, the rest of the text belongs to the item.
                    if (text[i] == quote) {
                        if (i + 1 < n && text[i + 1] == quote) {
                            item += quote;
                            i += 2;
                            continue;
                        }
                        ++i;
                        break;
                    }
                    item += text[i++];
                }
                while (i < n && text[i] != delim && !isBlank(text[i]))
                    item += text[i++]; // text after the closing quote belongs to the item
            } else {
                while (i < n && text[i] != delim && !isBlank(text[i]))
                    item += text[i++];
            }
            Add(item, nullptr);
            // Blanks ahead of a delimiter are skipped before it is looked for, so "a , b" gives
            // two items, not an empty third one in between.
            while (i < n && isBlank(text[i]))
                ++i;
            if (i >= n)
                return;
            if (text[i] == delim) {
                ++i;
                while (i < n && isBlank(text[i]))
                    ++i;
                if (i >= n) {
                    Add("", nullptr); // a delimiter at the end ends an empty item
                    return;
                }
            }
        }
    }
    void Assign(const ScriptList& other)
    {
        // Clearing the items would empty the source as well.
        if (&other == this)
            return;
        std::vector<ListItem> copy = other.items;
        items.clear();
        // Adding item by item applies this list's own sorting, case rule and rule for doubles.
        // Those settings are not taken over; the characters that shape the text forms are, below.
        for (ListItem& it : copy)
            Add(it.text, std::move(it.obj));
        delimiter = other.delimiter;
        quoteChar = other.quoteChar;
        nameValueSeparator = other.nameValueSeparator;
        strictDelimiter = other.strictDelimiter;
    }
};

// ---- streams ---------------------------------------------------------------------------------

[[noreturn]] void StreamError(const ClassInfo* cls, const std::string& message) { throw Fault{cls, message}; }

// What RunMember needs of a stream. A count smaller than asked is not an error at this level: Read
// and Write hand it back to the script, while the members without a count to return raise an error
// for it.
struct ScriptStream : ObjectPayload {
    virtual int64_t Size() = 0;
    virtual void SetSize(int64_t n) = 0;
    virtual int64_t Position() = 0;
    // 0 from the start, 1 from the position, 2 from the end; gives the new position.
    virtual int64_t Seek(int64_t offset, int64_t origin) = 0;
    // Bytes read (up to n) or written.
    virtual int64_t Read(char* buf, int64_t n) = 0;
    virtual int64_t Write(const char* buf, int64_t n) = 0;
};

// A memory stream's bytes; the position may lie past the end (writing there fills the gap with
// zeros) or before the start (reading and writing there do nothing).
struct MemoryStream : ScriptStream {
    std::string data;
    int64_t pos = 0;
    // The largest size in bytes. RunCreate replaces the default with the interpreter's limit for
    // strings.
    int64_t maxSize = 0x7FFFFFFF;

    int64_t Size() override { return static_cast<int64_t>(data.size()); }
    void SetSize(int64_t n) override
    {
        if (n < 0 || n > maxSize)
            throw Fault{&kOutOfMemoryClass, A("Stream zu groß")};
        // Growth adds zero bytes. After a cut the position is pulled back to the new end, while a
        // position inside the data stays.
        data.resize(static_cast<std::size_t>(n), '\0');
        pos = std::min(pos, n);
    }
    int64_t Position() override { return pos; }
    int64_t Seek(int64_t offset, int64_t origin) override
    {
        // Any origin other than 1 and 2 counts from the start. The result is not clamped; Read and
        // Write deal with positions outside the data.
        int64_t base = origin == 1 ? pos : origin == 2 ? Size() : 0;
        pos = base + offset;
        return pos;
    }
    int64_t Read(char* buf, int64_t n) override
    {
        if (pos < 0 || n <= 0 || pos >= Size())
            return 0;
        // At most what lies between the position and the end: with 10 bytes, position 8 and n = 5,
        // two bytes are read and the position becomes 10.
        int64_t k = std::min(n, Size() - pos);
        std::memcpy(buf, data.data() + pos, static_cast<std::size_t>(k));
        pos += k;
        return k;
    }
    int64_t Write(const char* buf, int64_t n) override
    {
        if (pos < 0 || n <= 0)
            return 0;
        // Growing through SetSize brings the size limit and the zero filling with it. With 4 bytes
        // and position 6, writing 2 bytes grows the data to 8, leaves bytes 4 and 5 zero and ends
        // at position 8. The new end lies beyond pos, so SetSize does not move it.
        if (pos + n > Size())
            SetSize(pos + n);
        std::memcpy(data.data() + pos, buf, static_cast<std::size_t>(n));
        pos += n;
        return n;
    }
};

// Why a file could not be had: a share mode's lock held by another opener in the streams' own
// words, the rest as the system words it.
std::string Reason(int err)
{
    return err == EWOULDBLOCK ? "Die Datei ist von einem anderen Prozess gesperrt" : SystemErrorText(err);
}

// File modes and share modes as the language's units number them.
constexpr int64_t kCreate = 0xFF00;
// Values of one field, not flags: 0x30 contains the bits of both 0x10 and 0x20. Open therefore
// compares the whole field, mode & 0xF0.
constexpr int64_t kShareExclusive = 0x10, kShareDenyWrite = 0x20, kShareDenyRead = 0x30;

// A file stream. Opened for reading it reads the file itself. Opened for writing it works on the
// shared writer's temporary file, which starts as a copy of the file (empty for fmCreate), so that
// seeks, reads back and a cut size act as on the file; the file takes the content when the stream
// is freed, whole, and by the writer's rules: a link that another user put in a shared folder is
// not written through, and a file with further names is written in place. Until then the file
// keeps its old content.
struct FileStream : ScriptStream {
    std::string name; // as the script gave it
    int64_t maxSize = 0x7FFFFFFF;

    ~FileStream() override
    {
        // A stream the run let go of without Free is put in place all the same, as a file written
        // directly would hold its bytes; a failure has no script left to tell and keeps the old file.
        try {
            // After a Close, a Discard or a failed Open there is no writer left, and this does
            // nothing. The exception has to be caught here, since one leaving a destructor ends
            // the program.
            Close();
        } catch (const Fault& f) {
            std::fprintf(stderr, "%s\n", AnsiToQString(f.message).toUtf8().constData());
        }
    }
    // Opens or creates the file; throws EFOpenError or EFCreateError naming it.
    void Open(const std::string& fileName, int64_t mode)
    {
        name = fileName;
        const bool create = (mode & 0xFF00) == kCreate;
        // The low two bits: 0 reads, 1 writes, 2 does both. fmCreate has 0 here, hence the
        // separate test for create in the next two lines. fmOpenReadWrite with fmShareExclusive is
        // 0x12, which gives access 2 and share 0x10.
        const int access = static_cast<int>(mode & 3);
        const bool writes = create || access != 0;
        readable = create || access != 1;
        const ClassInfo* errorClass = create ? &kFCreateErrorClass : &kFOpenErrorClass;
        const std::string failed = A("Datei \"") + fileName +
                                   A(create ? "\" kann nicht angelegt werden: " : "\" kann nicht geöffnet werden: ");
        const QByteArray local = QFile::encodeName(AnsiToQString(fileName));
        if (local.isEmpty())
            StreamError(errorClass, failed + A(Reason(ENOENT).c_str()));
        // The writer's own words, with the file's name where they do not hold it.
        auto writerFailed = [&](const EFileError& e) {
            const std::string text = QStringToAnsi(QString::fromUtf8(e.what()));
            StreamError(errorClass, text.find(fileName) != std::string::npos ? text : failed + text);
        };
        struct stat st{};
        TReadFileResult why = TReadFileResult::Done;
        if (writes) {
            try {
                out = std::make_unique<TAtomicFile>(local.toStdString());
            } catch (const EFileError& e) {
                writerFailed(e);
            }
            // Reads, writes and seeks go to the writer's temporary file from here on; the file of
            // that name is opened separately, for its content and its lock.
            fd = out->Fd();
            // The file the writer replaces, where it resolved the links to: its content for the
            // modes that keep it, and the lock of the share mode. fmCreate needs neither.
            file.Reset(OpenRegularFile(out->Target(), st, why, O_NOFOLLOW));
        } else {
            // Only a regular file: a FIFO or a device would block the open or the reads.
            file.Reset(OpenRegularFile(local.toStdString(), st, why));
            fd = file.Get();
        }
        // errno has to be read here, before another call overwrites it. For something that is not
        // a regular file the reason comes from its kind instead.
        int err = file.Get() >= 0                      ? 0
                  : why != TReadFileResult::NotRegular ? errno
                  : S_ISDIR(st.st_mode)                ? EISDIR
                                                       : EINVAL;
        // For fmCreate the old file is not needed: if it is missing or cannot be opened, there is
        // nothing to lock and creation goes on.
        if (create && err != 0) {
            file.Reset();
            err = 0;
        }
        // Share modes as advisory locks on the file, which every opener asks for: exclusive and
        // "deny read" hold an exclusive lock, "deny write" a shared one; an opener that holds none
        // still tests for them (a writer against any lock, a reader against an exclusive one).
        int64_t share = mode & 0xF0;
        bool hold = share == kShareExclusive || share == kShareDenyRead || share == kShareDenyWrite;
        // Opened with fmOpenRead and no share mode, a stream asks for a shared lock, which fails
        // while someone holds an exclusive one, and lets go of it at once. With fmShareDenyWrite
        // it keeps the shared lock, so other readers still pass and writers fail.
        int how = share == kShareExclusive || share == kShareDenyRead ? LOCK_EX
                  : hold                                              ? LOCK_SH
                  : writes                                            ? LOCK_EX
                                                                      : LOCK_SH;
        if (err == 0 && file.Get() >= 0) {
            // LOCK_NB makes a held lock fail at once with EWOULDBLOCK instead of waiting for the
            // holder; Reason has its own words for that error.
            if (::flock(file.Get(), how | LOCK_NB) != 0)
                err = errno;
            else if (!hold)
                ::flock(file.Get(), LOCK_UN);
        }
        // err already holds the reason, so the clean-up may change errno. Dropping the writer here
        // also keeps the destructor from putting anything in place.
        if (err != 0) {
            out.reset();
            file.Reset();
            fd = -1;
            StreamError(errorClass, failed + A(Reason(err).c_str()));
        }
        // The copy is made after the lock test, so a file that another opener holds is refused
        // before its content is read. Copying leaves the position at the end, hence the seek to
        // the start afterwards.
        if (writes && !create) {
            try {
                out->WriteFrom(file.Get(), local.toStdString());
            } catch (const EFileError& e) {
                Discard(); // a part of the old content must not land
                writerFailed(e);
            }
            ::lseek(fd, 0, SEEK_SET);
        }
    }
    // Puts a written content in place; throws EInOutError when that fails (the file keeps its
    // old content). Nothing further is read or written.
    void Close()
    {
        // The writer is taken out of the stream before it commits. Should Commit throw, the stream
        // is already closed, and the Close in the destructor does not try again.
        std::unique_ptr<TAtomicFile> done = std::move(out);
        fd = -1;
        file.Reset();
        // A stream opened for reading, or one already closed, has nothing to put in place.
        if (!done)
            return;
        try {
            done->Commit();
        } catch (const EFileError& e) {
            throw Fault{&kInOutErrorClass, QStringToAnsi(QString::fromUtf8(e.what()))};
        }
    }
    // Throws a written content away; the file stays as it was.
    void Discard()
    {
        out.reset();
        fd = -1;
        file.Reset();
    }
    [[noreturn]] void Fail(const char* what)
    {
        // errno is saved before the message is built, which could change it. A caller must come
        // here straight from the failed call or set errno itself, as SetSize and WriteFileBytes
        // do.
        int err = errno;
        throw Fault{&kInOutErrorClass, A(what) + " \"" + name + "\": " + A(Reason(err).c_str())};
    }
    int64_t Size() override
    {
        struct stat st{};
        // fd is the temporary file when writing, so the size includes what has been written but
        // not yet put in place.
        if (::fstat(fd, &st) != 0)
            Fail("Fehler beim Abfragen der Größe von");
        return static_cast<int64_t>(st.st_size);
    }
    void SetSize(int64_t n) override
    {
        if (n < 0 || n > maxSize)
            throw Fault{&kOutOfMemoryClass, A("Stream zu groß")};
        // A stream opened for reading makes no system call here, so errno is set by hand to give
        // Fail a reason. Unlike the memory stream, a cut leaves the position where it was, since
        // ftruncate does not move it.
        if (!out)
            errno = EBADF;
        if (!out || ::ftruncate(fd, static_cast<off_t>(n)) != 0)
            Fail("Fehler beim Ändern der Größe von");
    }
    int64_t Position() override { return static_cast<int64_t>(::lseek(fd, 0, SEEK_CUR)); }
    int64_t Seek(int64_t offset, int64_t origin) override
    {
        // A seek to before the start fails with -1 and leaves the position unchanged, where a
        // memory stream would accept it.
        off_t r = ::lseek(fd, static_cast<off_t>(offset), origin == 1 ? SEEK_CUR : origin == 2 ? SEEK_END : SEEK_SET);
        return r < 0 ? -1 : static_cast<int64_t>(r);
    }
    // Repeats a read or write until n bytes are done, the end is reached or it fails.
    template <class Op>
    static int64_t Repeat(Op op, int64_t n)
    {
        // op gets the number of bytes already done and the number still to do. A failure after
        // some bytes gives the bytes done so far, and the caller notices it by the short count. A
        // call interrupted by a signal is repeated.
        int64_t total = 0;
        while (total < n) {
            ssize_t k = op(total, static_cast<std::size_t>(n - total));
            if (k < 0 && errno == EINTR)
                continue;
            if (k <= 0)
                break;
            total += k;
        }
        return total;
    }
    int64_t Read(char* buf, int64_t n) override
    {
        // A stream opened with fmOpenWrite gives no bytes, as if at the end, although the
        // temporary file could be read.
        if (!readable)
            return 0;
        return Repeat([&](int64_t at, std::size_t k) { return ::read(fd, buf + at, k); }, n);
    }
    int64_t Write(const char* buf, int64_t n) override
    {
        // On a stream opened for reading nothing is written and the count is 0, which WriteBuffer
        // turns into a write error.
        if (!out)
            return 0;
        // The limit is tested from the position, not the size, so overwriting inside the file is
        // not refused for the size the file already has.
        if (n > 0 && Position() + n > maxSize)
            throw Fault{&kOutOfMemoryClass, A("Stream zu groß")};
        return Repeat([&](int64_t at, std::size_t k) { return ::write(fd, buf + at, k); }, n);
    }

private:
    // Read only: the file; written: the file that is replaced, for its lock (none when new).
    TFdCloser file;
    // Also the mark of a stream that may be written; empty after Close and Discard.
    std::unique_ptr<TAtomicFile> out; // written: the writer
    // Borrowed from file or from out, which close it. It is set to -1 when they go and must not be
    // closed on its own.
    int fd = -1;                      // where reads and writes go: the file, or the writer's temporary
    bool readable = true;             // false for fmOpenWrite
};

struct ClassConstant {
    const char* name;
    int64_t value;
};

// ---- untyped buffers -------------------------------------------------------------------------

// The cells of a buffer variable, or the string it lies in.
struct Buffer {
    // Pointers into the interpreter's variables, each with the type that decides its bytes. They
    // hold only until a script statement resizes the array, so a Buffer is made after the other
    // arguments are evaluated and used at once.
    std::vector<std::pair<Value*, const Type*>> cells;
    // When set, the buffer is this string from start on, and cells stays empty.
    std::string* text = nullptr;
    std::size_t start = 0; // in text
    int64_t Capacity() const
    {
        // For a string, the characters from start to its end: S[2] of a 5-character string has
        // start 1 and a capacity of 4. A buffer does not lengthen the string.
        if (text)
            return static_cast<int64_t>(text->size() - start);
        int64_t n = 0;
        for (const auto& [v, t] : cells)
            n += CellSize(t);
        return n;
    }
};

// Takes nested static arrays apart depth first, in the order of their items, so the last index
// runs fastest. Two rows of three 16-bit integers become 6 cells and 12 bytes.
void Flatten(Value* v, const Type* t, Buffer& b)
{
    if (t->kind == TypeKind::StaticArray) {
        for (Value& item : v->arr->items)
            Flatten(&item, t->elem, b);
    } else {
        b.cells.emplace_back(v, t);
    }
}

Buffer BufferOf(Interpreter& in, const Expr& e)
{
    Buffer b;
    if (e.kind == ExprKind::StrIndex) {
        // The index is evaluated before the reference to the string is taken, since its expression
        // may run script code that changes variables.
        int64_t idx = in.Eval(*e.b).i;
        Value* s = in.Ref(*e.a);
        // One past the last character is allowed. S[1] of an empty string is then a buffer of
        // capacity 0, which a count of 0 still fits.
        if (idx < 1 || static_cast<uint64_t>(idx) > s->s.size() + 1)
            throw Fault{&kRangeErrorClass, "Index " + std::to_string(idx) + A(" außerhalb der Zeichenkette")};
        b.text = &s->s;
        b.start = static_cast<std::size_t>(idx - 1);
        return b;
    }
    // An element that is itself a static array is left to the last case and covers just its own
    // cells, not the elements after it.
    if (e.kind == ExprKind::Index && e.type->kind != TypeKind::StaticArray) {
        // an element: the array from it on
        Value* first = in.Ref(e);
        Value* base = in.Ref(*e.a);
        auto& items = base->arr->items;
        // The distance from the first item gives the zero-based place in the storage, so the
        // array's declared lower bound plays no part.
        for (std::size_t k = static_cast<std::size_t>(first - items.data()); k < items.size(); ++k)
            Flatten(&items[k], e.type, b);
        return b;
    }
    Flatten(in.Ref(e), e.type, b);
    return b;
}

// Appends CellSize(t) bytes, lowest byte first: 0x1234 in a 16-bit type gives 34 12, and -2 gives
// FE FF. A Double goes out as it lies in memory.
void Encode(const Value& v, const Type* t, std::string& out)
{
    int size = CellSize(t);
    if (t->kind == TypeKind::Double) {
        char raw[8];
        std::memcpy(raw, &v.d, 8);
        out.append(raw, 8);
        return;
    }
    uint64_t u = static_cast<uint64_t>(v.i);
    for (int k = 0; k < size; ++k)
        out += static_cast<char>((u >> (8 * k)) & 0xFF);
}

// The reverse of Encode; raw must hold CellSize(t) bytes.
void Decode(Value& v, const Type* t, const char* raw)
{
    int size = CellSize(t);
    if (t->kind == TypeKind::Double) {
        std::memcpy(&v.d, raw, 8);
        return;
    }
    uint64_t u = 0;
    for (int k = 0; k < size; ++k)
        u |= static_cast<uint64_t>(static_cast<unsigned char>(raw[k])) << (8 * k);
    // u holds the bytes without a sign, so they are fitted to the type here. FE FF of a 16-bit
    // type is 65534 until WrapInteger has seen it, a four-byte enumeration gets its sign from the
    // cast to int32_t, and any non-zero byte becomes True as 1.
    if (t->kind == TypeKind::Boolean)
        v.i = u != 0;
    else if (t->kind == TypeKind::Integer)
        v.i = WrapInteger(t, static_cast<int64_t>(u));
    else if (size == 4 && t->kind != TypeKind::Char)
        v.i = static_cast<int32_t>(static_cast<uint32_t>(u));
    else
        v.i = static_cast<int64_t>(u);
}

// n must have passed CheckedCount, as it may not exceed the capacity. Whole cells are encoded
// until there is enough, then the surplus is cut: n = 3 over 16-bit cells encodes two cells, 4
// bytes, and drops the last byte.
std::string BytesOf(const Buffer& b, int64_t n)
{
    if (b.text)
        return b.text->substr(b.start, static_cast<std::size_t>(n));
    std::string out;
    for (const auto& [v, t] : b.cells) {
        if (static_cast<int64_t>(out.size()) >= n)
            break;
        Encode(*v, t, out);
    }
    out.resize(static_cast<std::size_t>(n));
    return out;
}

// Puts the first bytes.size() bytes of the buffer; a cell only partly covered keeps its other bytes.
void StoreBytes(Buffer& b, const std::string& bytes)
{
    if (b.text) {
        // As many characters go out as come in, so the string keeps its length.
        b.text->replace(b.start, bytes.size(), bytes);
        return;
    }
    std::size_t at = 0;
    for (auto& [v, t] : b.cells) {
        if (at >= bytes.size())
            return;
        std::string cell;
        // The cell's old bytes are laid out first, the new ones put over them and the whole
        // decoded again. Three bytes into 16-bit cells replace the first cell and the low byte of
        // the second, where k = min(2, 3 - 2) = 1.
        Encode(*v, t, cell);
        std::size_t k = std::min(cell.size(), bytes.size() - at);
        cell.replace(0, k, bytes, at, k);
        Decode(*v, t, cell.data());
        at += cell.size();
    }
}

// Has to run before bytes are allocated or moved: a count beyond the buffer raises a range error
// with nothing read or written, and a negative one counts as 0.
int64_t CheckedCount(const Buffer& b, int64_t count)
{
    if (count < 0)
        count = 0;
    if (count > b.Capacity())
        throw Fault{&kRangeErrorClass, A("Der Puffer fasst nur ") + std::to_string(b.Capacity()) +
                                           A(" Bytes, nicht ") + std::to_string(count)};
    return count;
}

// ---- helpers ---------------------------------------------------------------------------------

ObjectData& Object(Interpreter& in, const Value& v)
{
    // The object's data outlive Free, because variables and list items share them; the freed flag
    // is what exposes a stale reference. Free also takes the payload away, so using it without
    // this test would follow a null pointer.
    if (!v.obj || v.obj->freed)
        in.Raise(&kExceptionClass, "Zugriff auf ein nicht erzeugtes oder freigegebenes Objekt");
    return *v.obj;
}

// The cast tests nothing. It relies on the argument codes L and T having been checked when the
// script was compiled; the same goes for StreamOf.
ScriptList& ListOf(Interpreter& in, const Value& v) { return static_cast<ScriptList&>(*Object(in, v).payload); }
ScriptStream& StreamOf(Interpreter& in, const Value& v)
{
    return static_cast<ScriptStream&>(*Object(in, v).payload);
}

std::string ReadAll(ScriptStream& s, Interpreter& in)
{
    // From the current position to the end; a position past the end gives nothing. The length is
    // held against the interpreter's limit before memory is taken, and the result is cut to the
    // bytes that really came.
    int64_t left = std::max<int64_t>(s.Size() - s.Position(), 0);
    in.CheckLength(static_cast<uint64_t>(left));
    std::string data(static_cast<std::size_t>(left), '\0');
    data.resize(static_cast<std::size_t>(s.Read(data.data(), left)));
    return data;
}

void WriteAll(ScriptStream& s, const std::string& data)
{
    if (s.Write(data.data(), static_cast<int64_t>(data.size())) != static_cast<int64_t>(data.size()))
        StreamError(&kWriteErrorClass, A("Fehler beim Schreiben in den Stream"));
}

std::string ReadFileBytes(const std::string& name)
{
    FileStream f;
    // Holds a shared lock until f goes out of scope, so openers that ask to write are turned away
    // while the bytes are read.
    f.Open(name, 0x20); // read, others may read too
    std::string data(static_cast<std::size_t>(std::max<int64_t>(f.Size(), 0)), '\0');
    data.resize(static_cast<std::size_t>(f.Read(data.data(), static_cast<int64_t>(data.size()))));
    return data;
}

void WriteFileBytes(const std::string& name, const std::string& data)
{
    FileStream f;
    f.Open(name, kCreate);
    if (f.Write(data.data(), static_cast<int64_t>(data.size())) != static_cast<int64_t>(data.size())) {
        // Discard closes files and may change errno, which Fail reads. Without the Discard, the
        // destructor would put the incomplete content in place.
        const int err = errno;
        f.Discard();
        errno = err;
        f.Fail("Fehler beim Schreiben von");
    }
    // Closed here rather than by the destructor, which can only print a failure; this way it
    // reaches the script.
    f.Close();
}

// Copies count bytes (all from the start when 0) from one stream into another.
int64_t CopyStream(Interpreter& in, ScriptStream& to, ScriptStream& from, int64_t count)
{
    // A negative count means the whole stream too. The source is rewound in that case; otherwise
    // copying starts at its current position.
    if (count <= 0) {
        from.Seek(0, 0);
        count = from.Size();
    }
    in.CheckLength(static_cast<uint64_t>(count));
    std::string chunk;
    int64_t done = 0;
    while (done < count) {
        // Pieces of at most 65536 bytes keep the memory use small: 150000 bytes go over as 65536,
        // 65536 and 18928. A source that ends early is an error, and the pieces already written
        // stay in the target.
        int64_t n = std::min<int64_t>(count - done, 1 << 16);
        chunk.resize(static_cast<std::size_t>(n));
        if (from.Read(chunk.data(), n) != n)
            StreamError(&kReadErrorClass, A("Fehler beim Lesen aus dem Stream"));
        if (to.Write(chunk.data(), n) != n)
            StreamError(&kWriteErrorClass, A("Fehler beim Schreiben in den Stream"));
        done += n;
    }
    return count;
}

Value Bool(bool b) { return Value::Int(b ? 1 : 0); }

Value ObjectValue(std::shared_ptr<ObjectData> obj)
{
    Value v;
    v.obj = std::move(obj);
    return v;
}

} // namespace

void RegisterClassTypes(TypeRegistry& reg)
{
    // The places in these lists are the values the code works with: those of the Duplicates enum,
    // and the origins 0, 1 and 2 that Seek takes.
    reg.Enum("TDuplicates", {"dupIgnore", "dupAccept", "dupError"});
    reg.Enum("TSeekOrigin", {"soBeginning", "soCurrent", "soEnd"});
    // The numbers are those that FileStream::Open takes apart. fmShareDenyNone is not among the
    // modes that hold a lock, so it acts like fmShareCompat and merely tests for the locks of
    // others.
    const ClassConstant constants[] = {
        {"fmCreate", kCreate}, {"fmOpenRead", 0}, {"fmOpenWrite", 1}, {"fmOpenReadWrite", 2},
        {"fmShareCompat", 0}, {"fmShareExclusive", kShareExclusive}, {"fmShareDenyWrite", kShareDenyWrite},
        {"fmShareDenyRead", kShareDenyRead}, {"fmShareDenyNone", 0x40}, {"soFromBeginning", 0},
        {"soFromCurrent", 1}, {"soFromEnd", 2},
    };
    for (const ClassConstant& c : constants)
        reg.Const(c.name, &kWordType, Value::Int(c.value));
}

// Expects the name in lower case and gives -1 when no group of the class has it.
int FindMember(const ClassInfo* cls, const std::string& n)
{
    // The most derived group first, so that TMemoryStream.Clear is the stream's.
    const MemberSignature* found = nullptr;
    for (const MemberSignature& m : kMembers)
        if (n == m.name && InGroup(cls, m.group) && (!found || m.group != 'o'))
            found = &m;
    return found ? found->id : -1;
}

// For a list the member is Strings, so an index on the list itself reads or sets a line; other
// classes have none.
int DefaultMember(const ClassInfo* cls) { return cls->isList ? mStrings : -1; }

namespace {
// Sorts the list by the script's function, which compares two positions of the list. The list
// keeps its order while the function runs (a merge sort of the positions, applied at the end), so
// every call sees the list as it was, and equal lines keep their order. A function that changes
// the count of lines or frees the list ends the sort with an error.
void CustomSort(Interpreter& in, const Value& self, const Routine& compare)
{
    // The reference stays valid while the script's function runs, even if that function frees the
    // list, because self shares the object's data.
    ObjectData& obj = *self.obj;
    const std::size_t count = static_cast<ScriptList&>(*obj.payload).items.size();
    auto before = [&](int i, int j) {
        int64_t r = in.CallWith(compare, {self, Value::Int(i), Value::Int(j)}).i;
        // Tested after each call of the script's function and before the list is used again. The
        // freed flag comes first, since a freed list has no payload to count.
        if (obj.freed || static_cast<ScriptList&>(*obj.payload).items.size() != count)
            ListError(A("Die Liste wurde beim Sortieren verändert"));
        return static_cast<int32_t>(r) < 0;
    };
    // order holds the positions sorted so far in runs, merged takes the next pass, and the two are
    // swapped after it. If the script's function fails on the way, the list itself has not been
    // touched.
    std::vector<int> order(count), merged(count);
    for (std::size_t k = 0; k < count; ++k)
        order[k] = static_cast<int>(k);
    // Each pass joins neighbouring sorted runs of this width: five lines take three passes, with
    // widths 1, 2 and 4.
    for (std::size_t width = 1; width < count; width *= 2) {
        for (std::size_t lo = 0; lo < count; lo += 2 * width) {
            // Both ends are clamped to the count, so the last run may be short or have no partner;
            // it is then copied as it is.
            std::size_t mid = std::min(lo + width, count), hi = std::min(lo + 2 * width, count);
            std::size_t i = lo, j = mid, out = lo;
            // The question is whether the right line comes strictly before the left one. On a tie
            // the left one is taken, which keeps equal lines in their order.
            while (i < mid && j < hi)
                merged[out++] = before(order[j], order[i]) ? order[j++] : order[i++];
            while (i < mid)
                merged[out++] = order[i++];
            while (j < hi)
                merged[out++] = order[j++];
        }
        order.swap(merged);
    }
    auto& items = static_cast<ScriptList&>(*obj.payload).items;
    std::vector<ListItem> sorted;
    sorted.reserve(count);
    // order holds each position exactly once, so no item is moved from twice.
    for (int k : order)
        sorted.push_back(std::move(items[static_cast<std::size_t>(k)]));
    items = std::move(sorted);
}
} // namespace

// Runs when the script is compiled: resolves the argument and result types from the member's row.
// RunMember and SetMember then read their arguments by position without counting them. valueType
// is null for a member that cannot be assigned.
bool CheckMember(int id, std::vector<ExprP>& a, const Type*& result, bool& settable, const Type*& valueType,
                 std::string& error)
{
    const MemberSignature& m = MemberOf(id);
    std::size_t n = std::char_traits<char>::length(m.params);
    if (!CheckCount(a, n, n, error))
        return false;
    for (std::size_t k = 0; k < n; ++k)
        if (!CheckMemberArgument(m.params[k], a[k], error))
            return false;
    result = TypeOfCode(m.result);
    settable = m.settable;
    valueType = m.settable ? result : nullptr;
    return true;
}

Value RunMember(Interpreter& in, const Expr& e)
{
    // A copy that shares ownership: the object's data stay alive during the call even if an
    // argument assigns something else to the script's variable.
    Value self = in.Eval(*e.a);
    const auto& a = e.args;
    auto S = [&](std::size_t k) { return in.Eval(*a[k]).s; };
    auto I = [&](std::size_t k) { return in.Eval(*a[k]).i; };
    // Handled ahead of the test in Object, because Free on nil is allowed and does nothing, while
    // a second Free has its own message.
    if (e.id == mFree) {
        if (self.obj) {
            if (self.obj->freed)
                in.Raise(&kExceptionClass, "Objekt wurde bereits freigegeben");
            // Marked before the stream is closed, so the object counts as freed even when Close
            // throws.
            self.obj->freed = true;
            // A file stream's content lands now, and a failure is the script's to hear.
            std::unique_ptr<ObjectPayload> payload = std::move(self.obj->payload);
            if (self.obj->cls->InheritsFrom(&kFileStreamClass))
                static_cast<FileStream&>(*payload).Close();
        }
        return Value();
    }
    ObjectData& obj = Object(in, self);
    // ClassName and Message come before the casts below, since an exception object has no payload.
    switch (e.id) {
    case mClassName: return Value::Str(obj.cls->name);
    case mMessage: return Value::Str(obj.message);
    default: break;
    }
    if (obj.cls->isList) {
        ScriptList& list = static_cast<ScriptList&>(*obj.payload);
        switch (e.id) {
        case mAdd:
        case mAppend: {
            std::string s = S(0);
            int i = list.Add(s, nullptr);
            return e.id == mAdd ? Value::Int(i) : Value();
        }
        case mAddObject: {
            std::string s = S(0);
            Value o = in.Eval(*a[1]);
            return Value::Int(list.Add(s, o.obj));
        }
        case mInsert:
        case mInsertObject: {
            int64_t i = I(0);
            std::string s = S(1);
            Value o = e.id == mInsertObject ? in.Eval(*a[2]) : Value();
            list.Insert(i, s, o.obj);
            return Value();
        }
        case mDelete: {
            // Erasing at a position outside the list would be undefined behaviour, so the index
            // goes through Checked first.
            int i = list.Checked(I(0));
            list.items.erase(list.items.begin() + i);
            return Value();
        }
        case mClear: list.items.clear(); return Value();
        case mIndexOf: return Value::Int(list.IndexOf(S(0)));
        case mIndexOfName: return Value::Int(list.IndexOfName(S(0)));
        case mIndexOfObject: {
            // Compares identity, not content. nil finds the first item that has no object.
            Value o = in.Eval(*a[0]);
            for (int i = 0; i < list.Count(); ++i)
                if (list.items[static_cast<std::size_t>(i)].obj == o.obj)
                    return Value::Int(i);
            return Value::Int(-1);
        }
        case mExchange: {
            int i = list.Checked(I(0));
            int j = list.Checked(I(1));
            std::swap(list.items[static_cast<std::size_t>(i)], list.items[static_cast<std::size_t>(j)]);
            return Value();
        }
        case mMove: {
            int64_t from = I(0), to = I(1);
            if (list.sorted)
                ListError(A("Nicht möglich in einer sortierten Liste"));
            if (from == to)
                return Value();
            int i = list.Checked(from);
            int j = list.Checked(to);
            ListItem item = std::move(list.items[static_cast<std::size_t>(i)]);
            // The target counts in the list as it is after the removal: moving 0 to 2 in a, b, c,
            // d gives b, c, a, d. Any position valid before is still a valid place to insert.
            list.items.erase(list.items.begin() + i);
            list.items.insert(list.items.begin() + j, std::move(item));
            return Value();
        }
        case mSort: list.Sort(); return Value();
        case mCustomSort: {
            const Routine* compare = RoutineOf(in.Eval(*a[0]));
            if (!compare)
                ListError(A("CustomSort ohne Vergleichsfunktion"));
            // A sorted list keeps its own order, so the call has no effect there.
            if (!list.sorted && list.Count() > 1)
                CustomSort(in, self, *compare);
            return Value();
        }
        case mFind: {
            if (!list.sorted)
                ListError(A("Find ist nur in einer sortierten Liste möglich"));
            int at = 0;
            bool found = list.Find(S(0), at);
            // Set whether or not the text was found; when it was not, the variable gets the place
            // where the line would go.
            in.Assign(*a[1], Value::Int(at));
            return Bool(found);
        }
        case mAddStrings:
        case mAssign: {
            Value other = in.Eval(*a[0]);
            ScriptList& from = ListOf(in, other);
            if (e.id == mAssign) {
                list.Assign(from);
            } else {
                // The copy allows a list to be added to itself: inserting into the vector being
                // walked would invalidate the loop.
                std::vector<ListItem> copy = from.items;
                for (ListItem& it : copy)
                    list.Add(it.text, std::move(it.obj));
            }
            return Value();
        }
        case mLoadFromFile: list.SetText(ReadFileBytes(S(0))); return Value();
        case mSaveToFile: {
            std::string name = S(0);
            in.CheckLength(list.TextSize());
            WriteFileBytes(name, list.Text());
            return Value();
        }
        case mLoadFromStream: {
            Value s = in.Eval(*a[0]);
            // Reads from the stream's current position, whereas the memory streams' LoadFromStream
            // goes back to the start first.
            list.SetText(ReadAll(StreamOf(in, s), in));
            return Value();
        }
        case mSaveToStream: {
            Value s = in.Eval(*a[0]);
            in.CheckLength(list.TextSize());
            WriteAll(StreamOf(in, s), list.Text());
            return Value();
        }
        case mBeginUpdate: ++list.updateCount; return Value();
        case mEndUpdate: list.updateCount = std::max(list.updateCount - 1, 0); return Value();
        case mSorted: return Bool(list.sorted);
        case mDuplicates: return Value::Int(list.duplicates);
        case mCaseSensitive: return Bool(list.caseSensitive);
        case mCount: return Value::Int(list.Count());
        case mStrings: return Value::Str(list.items[static_cast<std::size_t>(list.Checked(I(0)))].text);
        case mObjects: return ObjectValue(list.items[static_cast<std::size_t>(list.Checked(I(0)))].obj);
        case mNames: return Value::Str(list.Name(list.Checked(I(0))));
        case mValues: {
            // An unknown name gives an empty string, not an error.
            int i = list.IndexOfName(S(0));
            return Value::Str(i < 0 ? std::string() : list.ValueAt(i));
        }
        case mValueFromIndex: return Value::Str(list.ValueAt(list.Checked(I(0))));
        // Characters travel as ordinals; the cast keeps bytes from 128 up positive.
        case mNameValueSeparator: return Value::Int(static_cast<unsigned char>(list.nameValueSeparator));
        case mText:
            in.CheckLength(list.TextSize());
            return Value::Str(list.Text());
        case mCommaText:
        case mDelimitedText: {
            // every item may double in quoting
            in.CheckLength(list.TextSize() * 2);
            return Value::Str(e.id == mCommaText ? list.DelimitedText(',', '"', false)
                                                 : list.DelimitedText(list.delimiter, list.quoteChar,
                                                                      list.strictDelimiter));
        }
        case mDelimiter: return Value::Int(static_cast<unsigned char>(list.delimiter));
        case mQuoteChar: return Value::Int(static_cast<unsigned char>(list.quoteChar));
        case mStrictDelimiter: return Bool(list.strictDelimiter);
        }
        return Value();
    }
    ScriptStream& stream = static_cast<ScriptStream&>(*obj.payload);
    switch (e.id) {
    case mRead:
    case mReadBuffer: {
        // The count is evaluated before the buffer is made, because its expression may run script
        // code that resizes the variable the buffer points into.
        int64_t count = I(1);
        Buffer b = BufferOf(in, *a[0]);
        count = CheckedCount(b, count);
        std::string bytes(static_cast<std::size_t>(count), '\0');
        bytes.resize(static_cast<std::size_t>(stream.Read(bytes.data(), count)));
        // What was read is stored before ReadBuffer complains, so after its error the buffer holds
        // the bytes that did arrive.
        StoreBytes(b, bytes);
        if (e.id == mReadBuffer && static_cast<int64_t>(bytes.size()) != count)
            StreamError(&kReadErrorClass, A("Fehler beim Lesen aus dem Stream"));
        return Value::Int(static_cast<int64_t>(bytes.size()));
    }
    case mWrite:
    case mWriteBuffer: {
        int64_t count = I(1);
        Buffer b = BufferOf(in, *a[0]);
        count = CheckedCount(b, count);
        std::string bytes = BytesOf(b, count);
        int64_t done = stream.Write(bytes.data(), count);
        if (e.id == mWriteBuffer && done != count)
            StreamError(&kWriteErrorClass, A("Fehler beim Schreiben in den Stream"));
        return Value::Int(done);
    }
    case mSeek: {
        int64_t offset = I(0), origin = I(1);
        return Value::Int(stream.Seek(offset, origin));
    }
    case mCopyFrom: {
        Value src = in.Eval(*a[0]);
        int64_t count = I(1);
        return Value::Int(CopyStream(in, stream, StreamOf(in, src), count));
    }
    case mReadByte: {
        char c = 0;
        if (stream.Read(&c, 1) != 1)
            StreamError(&kReadErrorClass, A("Fehler beim Lesen aus dem Stream"));
        return Value::Int(static_cast<unsigned char>(c));
    }
    case mWriteByte: {
        // The low eight bits are written: 300 goes out as 44.
        char c = static_cast<char>(I(0));
        if (stream.Write(&c, 1) != 1)
            StreamError(&kWriteErrorClass, A("Fehler beim Schreiben in den Stream"));
        return Value();
    }
    case mPosition: return Value::Int(stream.Position());
    case mSize: return Value::Int(stream.Size());
    case mStreamClear: {
        // The cast holds because FindMember offers the members of group 'm' to memory streams
        // alone.
        auto& m = static_cast<MemoryStream&>(stream);
        m.data.clear();
        m.pos = 0;
        return Value();
    }
    case mStreamLoadFromFile:
    case mStreamLoadFromStream: {
        auto& m = static_cast<MemoryStream&>(stream);
        std::string data;
        if (e.id == mStreamLoadFromFile) {
            data = ReadFileBytes(S(0));
        } else {
            Value src = in.Eval(*a[0]);
            ScriptStream& from = StreamOf(in, src);
            from.Seek(0, 0);
            data = ReadAll(from, in);
        }
        // The new content is complete before the old one is replaced, so a failed read leaves the
        // stream's bytes as they were.
        m.data = std::move(data);
        m.pos = 0;
        return Value();
    }
    case mStreamSaveToFile: WriteFileBytes(S(0), static_cast<MemoryStream&>(stream).data); return Value();
    case mStreamSaveToStream: {
        Value to = in.Eval(*a[0]);
        // Copied because the target may be this same stream, and writing could then move the bytes
        // being read.
        std::string data = static_cast<MemoryStream&>(stream).data;
        WriteAll(StreamOf(in, to), data);
        return Value();
    }
    case mSetSize: {
        int64_t n = I(0);
        // A negative size passes the length check as 0 and is refused by SetSize itself.
        in.CheckLength(static_cast<uint64_t>(std::max<int64_t>(n, 0)));
        stream.SetSize(n);
        return Value();
    }
    case mDataString: return Value::Str(static_cast<MemoryStream&>(stream).data);
    case mReadString: {
        int64_t n = std::max<int64_t>(I(0), 0);
        // Limited to the bytes left before the string is allocated, so a large count near the end
        // costs no memory. A short result is not an error.
        n = std::min(n, std::max<int64_t>(stream.Size() - stream.Position(), 0));
        std::string s(static_cast<std::size_t>(n), '\0');
        s.resize(static_cast<std::size_t>(stream.Read(s.data(), n)));
        return Value::Str(std::move(s));
    }
    case mWriteString: WriteAll(stream, S(0)); return Value();
    case mFileName: return Value::Str(static_cast<FileStream&>(stream).name);
    }
    return Value();
}

// Carries out an assignment to a property whose value has already been evaluated. The index is
// evaluated next and the object last, just before it is tested for being alive.
void SetMember(Interpreter& in, const Expr& target, Value v)
{
    const auto& a = target.args;
    Value index = a.empty() ? Value() : in.Eval(*a[0]);
    Value self = in.Eval(*target.a);
    ObjectData& obj = Object(in, self);
    if (target.id == mMessage) {
        obj.message = std::move(v.s);
        return;
    }
    if (!obj.cls->isList) {
        ScriptStream& stream = static_cast<ScriptStream&>(*obj.payload);
        if (target.id == mPosition) {
            stream.Seek(v.i, 0);
        } else if (target.id == mSize) {
            in.CheckLength(static_cast<uint64_t>(std::max<int64_t>(v.i, 0)));
            stream.SetSize(v.i);
        }
        return;
    }
    ScriptList& list = static_cast<ScriptList&>(*obj.payload);
    switch (target.id) {
    case mSorted: list.SetSorted(v.i != 0); return;
    // Applies to later additions; doubles already in the list stay.
    case mDuplicates: list.duplicates = v.i; return;
    case mCaseSensitive:
        // The order depends on the case rule, so a sorted list has to be sorted again, or the
        // binary search would miss lines.
        if (list.caseSensitive != (v.i != 0)) {
            list.caseSensitive = v.i != 0;
            if (list.sorted)
                list.Sort();
        }
        return;
    case mText: list.SetText(v.s); return;
    case mCommaText: list.SetDelimitedText(v.s, ',', '"', false); return;
    case mDelimitedText: list.SetDelimitedText(v.s, list.delimiter, list.quoteChar, list.strictDelimiter); return;
    case mDelimiter: list.delimiter = static_cast<char>(v.i); return;
    case mQuoteChar: list.quoteChar = static_cast<char>(v.i); return;
    case mNameValueSeparator: list.nameValueSeparator = static_cast<char>(v.i); return;
    case mStrictDelimiter: list.strictDelimiter = v.i != 0; return;
    case mStrings: list.Put(list.Checked(index.i), v.s); return;
    // Objects play no part in the order, so this works on a sorted list too, unlike a change of
    // the text.
    case mObjects: list.items[static_cast<std::size_t>(list.Checked(index.i))].obj = v.obj; return;
    case mValues: list.SetValue(index.s, v.s); return;
    case mValueFromIndex: {
        int i = list.Checked(index.i);
        std::size_t p = list.SeparatorAt(i);
        // A line without a separator has no name, so its old text is replaced: "abc" given the
        // value "x" becomes "=x".
        std::string name = p == std::string::npos ? std::string() : list.items[static_cast<std::size_t>(i)].text.substr(0, p);
        list.Put(i, name + list.nameValueSeparator + v.s);
        return;
    }
    }
}

// RunCreate relies on the counts accepted here: it reads two arguments for a file stream and one
// for an exception without looking, and tests for an argument only with memory and string streams.
bool CheckCreate(const ClassInfo* cls, std::vector<ExprP>& args, std::string& error)
{
    // These three are common base types for variables and parameters. RunCreate has no payload of
    // its own for them.
    if (cls == &kStringsClass || cls == &kObjectClass || cls == &kStreamClass) {
        error = "Von der Klasse '" + cls->name + "' kann kein Objekt erzeugt werden";
        return false;
    }
    if (cls->isList || cls == &kMemoryStreamClass)
        return CheckCount(args, 0, 0, error);
    if (cls == &kStringStreamClass)
        return CheckParameters("s", 1, args, error);
    if (cls == &kFileStreamClass)
        return CheckParameters("sii", 1, args, error);
    return CheckParameters("s", 0, args, error);
}

Value RunCreate(Interpreter& in, const Expr& e)
{
    auto obj = std::make_shared<ObjectData>();
    obj->cls = e.type->cls;
    const auto& a = e.args;
    if (obj->cls->isList) {
        obj->payload = std::make_unique<ScriptList>();
    } else if (obj->cls == &kFileStreamClass) {
        std::string name = in.Eval(*a[0]).s;
        int64_t mode = in.Eval(*a[1]).i;
        auto f = std::make_unique<FileStream>();
        // Set before Open, so the limit is in force for the first write or change of size.
        f->maxSize = in.Limits().maxStringLength;
        f->Open(name, mode);
        // Attached only once Open has succeeded; if it throws, the script gets no object.
        obj->payload = std::move(f);
    } else if (obj->cls->isStream) {
        auto m = std::make_unique<MemoryStream>();
        m->maxSize = in.Limits().maxStringLength;
        // The position stays 0, so reading starts with the given text, and writing overwrites it
        // from the beginning.
        if (!a.empty())
            m->data = in.Eval(*a[0]).s;
        obj->payload = std::move(m);
    } else {
        obj->message = in.Eval(*a[0]).s;
    }
    return ObjectValue(std::move(obj));
}

} // namespace script
