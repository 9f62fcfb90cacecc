// TIniFile: an INI file held in memory the way the program's settings code expects it:
// sections and keys compared without regard to case, their order kept, edits made in place,
// values kept as bytes (no escaping, no [General] section). UpdateFile writes it back atomically.
#pragma once
#include <memory>
#include <string>
#include <string_view>

class TStrings;

class TIniFile {
public:
    // Reads the file when it exists; a missing file gives an empty object.
    explicit TIniFile(const std::string& fileName);
    ~TIniFile();
    TIniFile(const TIniFile&) = delete;
    TIniFile& operator=(const TIniFile&) = delete;

    const std::string& FileName() const;

    std::string ReadString(std::string_view section, std::string_view key, const std::string& def) const;
    void WriteString(std::string_view section, std::string_view key, const std::string& value);
    int ReadInteger(std::string_view section, std::string_view key, int def) const;
    void WriteInteger(std::string_view section, std::string_view key, int value);
    // Any number other than 0 reads as true; written as "1" or "0".
    bool ReadBool(std::string_view section, std::string_view key, bool def) const;
    void WriteBool(std::string_view section, std::string_view key, bool value);

    bool SectionExists(std::string_view section) const;
    bool ValueExists(std::string_view section, std::string_view key) const;
    void EraseSection(std::string_view section);
    void DeleteKey(std::string_view section, std::string_view key);

    void ReadSections(TStrings& out) const;              // section names in file order
    void ReadSection(std::string_view section, TStrings& out) const;       // key names
    void ReadSectionValues(std::string_view section, TStrings& out) const; // "key=value" lines

    // The whole file as text, and replacing it from text (CR LF, LF or CR breaks).
    std::string Text() const;
    void SetText(std::string_view text);

    bool Modified() const;
    // Writes the file when modified: a temporary file in the same folder, renamed over the old one.
    // Raises EFileError when the file cannot be written.
    void UpdateFile();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};
