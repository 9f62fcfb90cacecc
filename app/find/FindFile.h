// The file search engine: walks folders and reports the files that meet name masks, levels,
// attributes, sizes, dates and a contained phrase, on the caller's thread or on a worker.
// Paths and names are bytes as the file system gives them, "/" delimited; folders end with "/".
#pragma once
#include "platform/Set.h"
#include "platform/Strings.h"
#include <QObject>
#include <QPointer>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

class QThread;

using TDateTime = double;

enum TFileAttribute { ffReadonly, ffHidden, ffSystem, ffDirectory, ffArchive };
using TFileAttributes = TSet<TFileAttribute>;

// The attribute bits the walk works with.
constexpr uint32_t faReadOnly = 0x01;
constexpr uint32_t faHidden = 0x02;
constexpr uint32_t faSysFile = 0x04;
constexpr uint32_t faDirectory = 0x10;
constexpr uint32_t faArchive = 0x20;
constexpr uint32_t faAnyFile = 0x37;

uint32_t AttributesToBits(const TFileAttributes& attributes);
TFileAttributes BitsToAttributes(uint32_t bits);

// One entry of a folder as the walk saw it. A symbolic link is described by its target.
struct TSearchRec {
    std::string Name;
    int64_t Size = 0;
    uint32_t Attr = 0;
    TDateTime CreationTime = 0; // birth time where the file system has one, else modification
    TDateTime LastWriteTime = 0;
    TDateTime LastAccessTime = 0;
};

class TFileCriteria {
public:
    std::string FileName; // masks separated by ";"
    std::string Location; // folders separated by ";", each optionally prefixed ">" or "<"
    TStringList Included; // "[>|<]folder/mask"
    TStringList Excluded; // path masks never reported
    bool Subfolders = true;
    uint16_t MinLevel = 0;
    uint16_t MaxLevel = 0;
    void Assign(const TFileCriteria& source) { *this = source; }
};

class TAttributeCriteria {
public:
    TFileAttributes Attributes{ffArchive, ffReadonly, ffHidden, ffSystem};
    bool ExactMatch = false;
    void Assign(const TAttributeCriteria& source) { *this = source; }
};

// 0 means no limit.
class TDateTimeCriteria {
public:
    TDateTime CreatedBefore = 0, CreatedAfter = 0;
    TDateTime ModifiedBefore = 0, ModifiedAfter = 0;
    TDateTime AccessedBefore = 0, AccessedAfter = 0;
    void Assign(const TDateTimeCriteria& source) { *this = source; }
};

// Byte counts; 0 means no limit. 64-bit, so files beyond 4 GiB compare by their real size.
class TSizeCriteria {
public:
    uint64_t Min = 0;
    uint64_t Max = 0;
    void Assign(const TSizeCriteria& source) { *this = source; }
};

// The setters keep the search phrase and the byte map current.
class TContentCriteria {
public:
    TContentCriteria() { Update(); }
    const std::string& Phrase() const { return phrase_; }
    void SetPhrase(const std::string& value);
    bool IgnoreCase() const { return ignoreCase_; }
    void SetIgnoreCase(bool value);
    bool WholeWord = false;

    int PhraseLength() const { return static_cast<int>(phrase_.size()); }
    const std::string& SearchPhrase() const { return searchPhrase_; }
    const unsigned char* ByteMap() const { return byteMap_; }
    void Assign(const TContentCriteria& source) { *this = source; }

private:
    void Update();
    std::string phrase_;
    bool ignoreCase_ = true;
    std::string searchPhrase_;
    const unsigned char* byteMap_ = nullptr;
};

class TSearchCriteria {
public:
    TFileCriteria Files;
    TAttributeCriteria Attribute;
    TDateTimeCriteria TimeStamp;
    TSizeCriteria Size;
    TContentCriteria Content;
    void Assign(const TSearchCriteria& source) { *this = source; }
};

// Masks are matched without regard to case (ANSI lower case): split at the last "." into base
// and extension; "*" matches any run, "?" one character, or nothing at a part's end.
bool MatchesMask(std::string_view name, std::string_view mask);
// The ";"-separated pieces, trimmed, without empties and case-free duplicates, in order.
std::vector<std::string> SplitMaskList(std::string_view list);
// An excluded path mask against a folder (ending with "/") and a name.
bool MatchesPathMask(std::string_view folder, std::string_view name, std::string_view mask);
// Whether the regular file holds the phrase. Other kinds of file (FIFOs, devices) never do.
// The scan gives up (false) at the next chunk once abort is set; poll, when given, runs
// between chunks (a search on the window's thread answers the window there).
bool FileContainsPhrase(const std::string& path, const TContentCriteria& content,
                        const std::atomic<bool>* abort = nullptr, const std::function<void()>& poll = {});

struct TTargetFolder {
    std::string Path; // absolute, ending with "/"
    std::vector<std::string> Masks;
    bool Recurse = true;
    uint16_t MinLevel = 0;
    uint16_t MaxLevel = 0;
};

struct TTargetFolderList {
    std::vector<TTargetFolder> Folders;
    std::vector<std::string> Excluded;
    TTargetFolder& Add(const std::string& folder);
};

struct TTargetSearch {
    TTargetFolderList TargetFolders;
    TAttributeCriteria Attribute;
    TDateTimeCriteria TimeStamp;
    TSizeCriteria Size;
    TContentCriteria Content;
};

// The target folders of the criteria, in the order they were first named.
TTargetFolderList PrepareTargetFolders(const TFileCriteria& files);
// Absolute, "." and ".." removed, links left as they are, ending with "/".
std::string NormalizeFolder(std::string_view folder);

enum TFolderIgnore : uint8_t { fiNone = 0, fiFiles = 1, fiSubfolders = 2, fiBoth = 3 };

enum TThreadPriority : uint8_t { tpIdle, tpLowest, tpLower, tpNormal, tpHigher, tpHighest, tpTimeCritical };

class TFindFile;
class TSearchThread;
using TFileMatchEvent = std::function<void(TFindFile* sender, const std::string& folder, const TSearchRec& rec)>;
using TFolderChangeEvent = std::function<void(TFindFile* sender, const std::string& folder, TFolderIgnore& ignore)>;
using TFindNotifyEvent = std::function<void(TFindFile* sender)>;

class TFindFile : public QObject {
public:
    explicit TFindFile(QObject* owner = nullptr);
    ~TFindFile() override;

    TSearchCriteria Criteria;
    bool Threaded = false;
    TThreadPriority ThreadPriority = tpNormal;

    // With Threaded set, OnFolderChange and OnFileMatch run on the worker thread.
    TFileMatchEvent OnFileMatch;
    TFolderChangeEvent OnFolderChange;
    TFindNotifyEvent OnSearchBegin;
    TFindNotifyEvent OnSearchFinish;
    TFindNotifyEvent OnSearchAbort;

    void Execute();
    // Returns after the worker has ended and the finish step has run; meanwhile timers, paints
    // and posted events keep running; keys and clicks that come meanwhile are dropped.
    void Abort();
    bool Busy() const { return busy_; }
    bool Aborted() const { return aborted_; }
    // The target folders of the last search that did not exist (or were no folders), in order.
    const std::vector<std::string>& MissingFolders() const { return missing_; }

protected:
    virtual void DoSearchBegin();
    virtual void DoSearchFinish();
    virtual void DoSearchAbort();
    virtual TFolderIgnore DoFolderChange(const std::string& folder);
    virtual void DoFileMatch(const std::string& folder, const TSearchRec& rec);
    virtual bool AcceptFile(const std::string& folder, const TSearchRec& rec);

private:
    friend class TSearchThread;
    struct FolderId {
        uint64_t dev, ino;
        bool operator==(const FolderId&) const = default;
    };
    struct FolderIdHash {
        size_t operator()(const FolderId& id) const { return std::hash<uint64_t>()(id.ino * 31 + id.dev); }
    };
    using VisitedFolders = std::unordered_set<FolderId, FolderIdHash>;
    void SearchTargets();
    void SearchFolder(const std::string& folder, FolderId id, VisitedFolders& visited);
    void Finish();
    void ThreadTerminated(unsigned serial);

    std::atomic<bool> aborted_{false};
    bool busy_ = false;
    bool destroying_ = false;
    unsigned serial_ = 0; // tells a finished worker of an earlier search from the current one
    uint16_t level_ = 0;
    QThread* thread_ = nullptr;
    std::unique_ptr<TTargetSearch> target_;
    const TTargetFolder* currentTarget_ = nullptr;
    std::vector<std::string> missing_;
};
