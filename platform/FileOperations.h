// Copying and moving files and folders into a folder, the way a file manager pastes: folders
// recursively, links as links, permission bits and modification times kept, existing names
// answered through events (a folder is merged only when the answer says so, and only into one of
// the user's own), the user able to cancel between pieces of a file.
// File names are bytes (std::string); error texts are for the user (QString).
#pragma once
#include <QString>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct stat;

enum TFileOperationKind { fokCopy, fokMove };

// What to do with a name that exists in the target folder.
enum TConflictAnswer { caReplace, caSkip, caReplaceAll, caSkipAll, caCancel, caKeepBoth };

class TFileOperation {
public:
    TFileOperation(TFileOperationKind kind, std::vector<std::string> sources, std::string folder);

    // Asked for every file whose name exists in the target, unless an "all" answer was given
    // before; unset means skip. caKeepBoth copies under a free "(Kopie)" name.
    std::function<TConflictAnswer(const std::string& source, const std::string& target)> OnConflict;
    // Asked the same way, with its own "all" answers, for a folder of the sources whose name a
    // folder in the target holds: caReplace merges them (the files there are asked about one by
    // one; folders met inside merge without a question), caKeepBoth copies under a free "(Kopie)"
    // name; unset means skip. A folder that another user owns or may write is never merged into,
    // not asked about, and is checked again after the answer: that is an error of the item.
    std::function<TConflictAnswer(const std::string& source, const std::string& target)> OnFolderConflict;
    // Before each file and after every piece of it, with the bytes done of all and their total;
    // false cancels: the file under way is removed from the target (a replaced one stays as it
    // was) and nothing further is done.
    std::function<bool(const std::string& source, int64_t done, int64_t total)> OnProgress;

    // Runs the operation once; false when it was cancelled. Failures of single items are
    // collected in Errors and the others go on.
    bool Execute();

    const std::vector<QString>& Errors() const { return errors_; }
    // The top-level names made or replaced in the target folder, in source order.
    const std::vector<std::string>& Targets() const { return targets_; }
    bool Cancelled() const { return cancelled_; }

    // The full name a copy takes in folder: "<Name> (Kopie)<.ext>", then "<Name> (Kopie 2)<.ext>",
    // ... whichever is free first. A folder, and a name whose only dot leads, has no extension.
    static std::string CopyName(const std::string& folder, const std::string& name, bool isFolder);

    // The message when a folder would go into itself or below itself.
    static QString IntoItselfText();

private:
    enum class TResult { Done, Skipped, Failed, Cancelled };
    // target may change to the free name a kept-both copy takes; asked tells whether a folder
    // meeting a folder is asked about (a source of the operation) or merged (one inside a merge).
    TResult Item(const std::string& source, std::string& target, bool asked);
    // Whether a folder may be merged into the folder target, as lstat gave it; else the error.
    bool MayMergeInto(const std::string& source, const std::string& target, const struct stat& st);
    TResult CopyFile(const std::string& source, const std::string& target, bool replace);
    // Reads in to its end into write (which raises EFileError), counting the progress.
    TResult Pump(int in, const std::string& source, const std::function<void(const char*, size_t)>& write);
    TResult CopyLink(const std::string& source, const std::string& target, bool replace);
    TResult CopyFolder(const std::string& source, const std::string& target, bool merge);
    bool Resolve(const std::function<TConflictAnswer(const std::string&, const std::string&)>& ask,
                 TConflictAnswer& all, const std::string& source, const std::string& target, bool& replace,
                 bool& keepBoth);
    bool Progress(const std::string& source);
    void Fail(const QString& text);
    void FailErrno(const char* pattern, const std::string& name, int error);
    int64_t SizeOf(const std::string& path) const;

    TFileOperationKind kind_;
    std::vector<std::string> sources_;
    std::string folder_;
    std::vector<QString> errors_;
    std::vector<std::string> targets_;
    bool cancelled_ = false;
    bool executed_ = false;
    TConflictAnswer all_ = caCancel;       // caReplaceAll or caSkipAll once given, for files
    TConflictAnswer allFolders_ = caCancel; // the same for folders
    int64_t done_ = 0;
    int64_t total_ = 0;
};
