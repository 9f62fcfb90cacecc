// TIniFile: an INI file held in memory the way the program's settings code expects it:
// sections and keys compared without regard to case, their order kept, edits made in place,
// values kept as bytes (no escaping, no [General] section). UpdateFile writes back what this
// object changed, merged into the file as it is on disk then, so that several programs can keep
// one file without erasing each other's changes.
//
// Reading follows private-profile rules: blanks around names and values are dropped, and one pair
// of double quotes enclosing a value is removed. Lines starting with ';' or '#' are comments; they,
// blank lines and any other text stay where they are. The first of duplicate sections or keys counts.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

class TStrings;

// The largest settings or session file that is read: far above any real one (a session of
// 10000 tabs is a few MB), and a file beyond it is refused before a byte is read.
inline constexpr std::int64_t kMaxIniFileBytes = std::int64_t{16} << 20;

class TIniFile {
public:
    // Reads the file when it exists; a missing file gives an empty object. An empty name gives
    // an object in memory only, which UpdateFile never writes.
    explicit TIniFile(const std::string& fileName);
    virtual ~TIniFile();
    // An object on the store that every shared object of the same file uses (see SharedStore),
    // so that writes through several objects on one file never overwrite each other.
    static std::unique_ptr<TIniFile> OpenShared(const std::string& fileName);
    TIniFile(const TIniFile&) = delete;
    TIniFile& operator=(const TIniFile&) = delete;

    const std::string& FileName() const;

    // The integer and Boolean operations go through these two.
    virtual std::string ReadString(std::string_view section, std::string_view key, const std::string& def) const;
    // A line break inside a value would start a new line of the file; each CR or LF is written as a blank.
    virtual void WriteString(std::string_view section, std::string_view key, const std::string& value);
    // Decimal with optional sign, or hexadecimal after "$" or "0x"; anything else gives def.
    int ReadInteger(std::string_view section, std::string_view key, int def) const;
    void WriteInteger(std::string_view section, std::string_view key, int value);
    // Any number other than 0 reads as true; written as "1" or "0".
    bool ReadBool(std::string_view section, std::string_view key, bool def) const;
    void WriteBool(std::string_view section, std::string_view key, bool value);

    bool SectionExists(std::string_view section) const;
    bool ValueExists(std::string_view section, std::string_view key) const;
    // Both reach the file even when this object does not hold the section or key: another
    // program may have written it meanwhile.
    void EraseSection(std::string_view section);
    void DeleteKey(std::string_view section, std::string_view key);

    void ReadSections(TStrings& out) const;              // section names in file order
    void ReadSection(std::string_view section, TStrings& out) const;       // key names
    void ReadSectionValues(std::string_view section, TStrings& out) const; // "key=value" lines

    // The whole file as text, and replacing it from text (CR LF, LF or CR breaks): the next
    // write puts this text in place as it stands, whatever the file holds then.
    std::string Text() const;
    void SetText(std::string_view text);

    // Why an existing file could not be read (it is no regular file, larger than
    // kMaxIniFileBytes, or a read failed); empty when it was read or did not exist. Such a file
    // is never written over.
    const std::string& ReadError() const;

    // Whether changes of this object (or of one sharing its store) are not in the file yet.
    bool Modified() const;
    // Writes the changes not in the file yet, now, even inside a batch: where the name leads is
    // decided at this moment by TAtomicFile's rules (links followed as it follows them); under a
    // lock on that file's folder, the file is read as it is, only the keys and sections this
    // object wrote, deleted or erased are put into it, and it is replaced in one atomic rename,
    // keeping its permission bits. Nothing is written when that leaves the file as it is. The
    // object then holds the merged file, other programs' changes included. Raises EFileError when
    // the file cannot be written, and also when it existed but could not be read, so that its
    // contents are not replaced by what was not seen.
    void UpdateFile();

    // Write-through mode writes the file after every change; BeginUpdate/EndUpdate defer those
    // writes to the outermost EndUpdate, so that a batch of changes costs one write.
    bool WriteThrough() const;
    void SetWriteThrough(bool value);
    // Deferred mode keeps changes in memory and writes the file only when needed: at the
    // outermost EndUpdate, at UpdateFile, and when an object goes (its failure then reaches the
    // application's handler, since a destructor may not throw). Each write is one atomic rename.
    bool DeferredWrites() const;
    void SetDeferredWrites(bool value);
    void BeginUpdate();
    void EndUpdate();
    // Runs changes as one batch; the batch ends also when changes raises, and that failure is
    // the one passed on.
    void Batch(const std::function<void()>& changes);

protected:
    struct Store;
    // Objects made from one store share its contents and see each other's changes at once.
    explicit TIniFile(std::shared_ptr<Store> store);
    // The store of a file, one per absolute name for as long as an object holds it.
    static std::shared_ptr<Store> SharedStore(const std::string& fileName);

private:
    static std::shared_ptr<Store> LoadStore(const std::string& fileName);
    void Changed();
    std::shared_ptr<Store> store_;
};
