// TkvIniFile: the settings file. It finds its place (beside the program or in the per-user folder
// "kelvra", only where the folder and the file are the user's own and no one else may write) and
// keeps every value intact across a write and a read. Each change reaches the file when it is
// made, a batch (BeginUpdate/EndUpdate, Batch) of them in one write at its end, so that a kill
// loses nothing confirmed; each write puts only this program's changes into the file as it is
// (see TIniFile::UpdateFile), so that two programs on one settings folder keep each other's.
// Objects on one file share one store. Sections, keys and values are bytes as the file holds
// them: file names in their file-system bytes, document-derived texts (histories) in the
// document code page.
#pragma once
#include "platform/IniFile.h"
#include <QString>
#include <memory>
#include <string>
#include <string_view>

class TkvIniFile : public TIniFile {
public:
    // Location flags of CreateWithFlags.
    static constexpr int lfProgramName = 1; // the program's path with the extension ".ini"
    static constexpr int lfPerUser = 2;     // in the folder "kelvra" of the per-user folder

    // The core constructor (CreateWithFlags).
    TkvIniFile(const std::string& fileName, int flags);
    // The file named after the program, per user or beside the program.
    static std::unique_ptr<TkvIniFile> Create(bool perUser);
    // Per user unless the file beside the program holds false for section/ident (default def).
    static std::unique_ptr<TkvIniFile> CreateBySetting(std::string_view section, std::string_view ident, bool def);

    // Every value reads back as it was written, except that line breaks become blanks:
    // a value that begins and ends with a double quote, or begins or ends with a blank, is stored
    // inside one more pair of double quotes, which the store removes when it reads. Values that
    // the older rule stored with doubled quotes read back the same way.
    void WriteString(std::string_view section, std::string_view key, const std::string& value) override;
    // What the store reads, less one quote at each end when it still has two there (a value
    // written by hand with three).
    std::string ReadString(std::string_view section, std::string_view key, const std::string& def) const override;

    // Non-empty when the per-user folder could not be had and another place was taken, or when
    // no place was the user's own: then FileName is empty and the settings are kept in memory
    // for this run only. The user is told in a message box once the event loop runs (once per
    // run). A file that exists but cannot be read (ReadError) is told the same way; it is then
    // never written over.
    const QString& LocationMessage() const { return locationMessage_; }

    // The running program's file; tests may set another.
    static std::string ProgramPath();
    static void SetProgramPathForTest(const std::string& path);
    // $XDG_CONFIG_HOME, else ~/.config; empty when neither is set.
    static std::string UserConfigFolder();

private:
    struct Location {
        std::string fileName;
        QString message;
    };
    explicit TkvIniFile(Location location);
    static Location Locate(const std::string& fileName, int flags);
    // Shows a message about the settings file once per run, when the event loop runs.
    static void ShowSettingsMessage(const QString& message);
    QString locationMessage_;
};
