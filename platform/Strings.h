// TStrings: the string-list base (count, access, objects, text, update counter, change events),
// and TStringList, the plain list built on it.
#pragma once
#include "platform/Object.h"
#include <string>
#include <string_view>
#include <vector>

class TStrings : public TObject {
public:
    ~TStrings() override = default;

    virtual int Count() const = 0;
    virtual std::string Get(int index) const = 0;
    virtual void Put(int index, const std::string& s);
    virtual TObject* GetObject(int index) const;
    virtual void PutObject(int index, TObject* obj);
    virtual void Insert(int index, const std::string& s) = 0;
    virtual void Delete(int index) = 0;
    virtual void Clear() = 0;
    virtual int Add(const std::string& s);
    virtual void Exchange(int i, int j);
    int AddObject(const std::string& s, TObject* obj);
    void InsertObject(int index, const std::string& s, TObject* obj);
    virtual void AddStrings(const TStrings& other);
    virtual void Assign(const TStrings& other);

    std::string operator[](int index) const { return Get(index); }
    std::string First() const { return Count() > 0 ? Get(0) : std::string(); }

    // Each line followed by CR LF. The setter splits at CR LF, CR or LF (NUL bytes stay in the
    // text); a break at the very end starts no further line.
    virtual std::string Text() const;
    virtual void SetText(std::string_view text);

    virtual int IndexOf(std::string_view s) const;
    int IndexOfName(std::string_view name) const;
    // "Name=Value" lines.
    std::string Names(int index) const;
    std::string ValueFromIndex(int index) const;
    std::string Values(std::string_view name) const;
    void SetValues(std::string_view name, const std::string& value);

    // Comma text: items separated by commas, quoted with '"' when they hold blanks, commas or quotes.
    std::string CommaText() const;
    void SetCommaText(std::string_view text);

    // Nested updates: the state changes only with the outermost pair.
    void BeginUpdate();
    void EndUpdate();
    int UpdateCount() const { return updateCount_; }

    virtual void LoadFromFile(const std::string& fileName);
    virtual void SaveToFile(const std::string& fileName) const;

    std::vector<std::string> ToVector() const;

    bool CaseSensitive = false;

protected:
    // Called with true when the outermost update begins and false when it ends.
    virtual void SetUpdateState(bool updating);
    int CompareStrings(std::string_view a, std::string_view b) const;

private:
    int updateCount_ = 0;
};

enum TDuplicates { dupIgnore, dupAccept, dupError };

// Binary search of count sorted items, compareAt(i) comparing item i with the one sought: true
// when found, index its place (the first of equal ones unless duplicates are accepted, where it
// is the place after them), else the insertion point.
template <class CompareAt>
bool FindSorted(int count, CompareAt compareAt, bool acceptDuplicates, int& index)
{
    int lo = 0, hi = count - 1;
    bool found = false;
    while (lo <= hi) {
        int mid = lo + (hi - lo) / 2;
        int c = compareAt(mid);
        if (c < 0) {
            lo = mid + 1;
        } else {
            hi = mid - 1;
            if (c == 0) {
                found = true;
                if (!acceptDuplicates)
                    lo = mid;
            }
        }
    }
    index = lo;
    return found;
}

class TStringList : public TStrings {
public:
    TStringList() = default;
    TStringList(std::initializer_list<std::string> items);
    TStringList(const TStringList& other);
    TStringList& operator=(const TStringList& other);

    int Count() const override { return static_cast<int>(items_.size()); }
    std::string Get(int index) const override;
    void Put(int index, const std::string& s) override;
    TObject* GetObject(int index) const override;
    void PutObject(int index, TObject* obj) override;
    void Insert(int index, const std::string& s) override;
    void Delete(int index) override;
    void Clear() override;
    int Add(const std::string& s) override;
    void Exchange(int i, int j) override;
    int IndexOf(std::string_view s) const override;

    // Binary search in a sorted list; false with the insertion point when absent.
    bool Find(std::string_view s, int& index) const;
    void Sort();
    bool Sorted() const { return sorted_; }
    void SetSorted(bool value);
    TDuplicates Duplicates = dupIgnore;

    TNotifyEvent OnChange;
    TNotifyEvent OnChanging;

protected:
    void SetUpdateState(bool updating) override;
    void Changed();
    void Changing();

private:
    void CheckIndex(int index, bool allowCount = false) const;
    struct Item {
        std::string text;
        TObject* obj = nullptr;
    };
    std::vector<Item> items_;
    bool sorted_ = false;
};
