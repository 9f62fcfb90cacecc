// TDbfTable: a dBase III table (with its ".dbt" memo file) read on demand and written in place,
// one field at a time, under Clipper-style record locks that other programs honour. A change
// stamps the header with the date of last update (and the record count), as dBase writers do.
// Cell texts are bytes in the ANSI code page; with Oem on, character and memo fields are stored
// in the OEM code page and converted at this class's edge.
#pragma once
#include "platform/FdCloser.h"
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct TDbfField {
    std::string Name;
    char Type = 'C';   // C, N, D, L or M
    int Length = 0;    // bytes in the record (C fields: the Clipper long form already applied)
    int Decimals = 0;  // N fields only
    int Offset = 0;    // from the record's start, past the deletion flag
};

enum TDbfEditResult : uint8_t {
    erOk,        // written
    erInvalid,   // the text does not fit the field; nothing written
    erLocked,    // another program held the record's lock for the whole wait; nothing written
    erReadOnly,  // the table or the field cannot be written
    erWriteFailed
};

class TDbfTable {
public:
    TDbfTable() = default;
    ~TDbfTable();
    TDbfTable(const TDbfTable&) = delete;
    TDbfTable& operator=(const TDbfTable&) = delete;

    const std::string& FileName() const { return fileName_; }
    void SetFileName(const std::string& fileName);

    // Throws Exception "Keine gültige dBase-Datei: <name>" and stays closed when the file is
    // missing or its header does not hold together. Opens read-only when writing is refused.
    void Open();
    void Close();
    bool Active() const { return fd_.Get() >= 0; }
    bool ReadOnly() const { return readOnly_; }

    bool Oem() const { return oem_; }
    void SetOem(bool value) { oem_ = value; }

    // How long an edit waits for a record another program has locked, and how often it retries.
    int LockTimeoutMs = 3000;
    int LockRetryMs = 50;
    // Called between the retries of a lock wait, so that the window can answer meanwhile.
    std::function<void()> OnLockWait;

    // A memo file that is there but could not be read (not a regular file, no permission):
    // its name, else empty. The table opens all the same, its memo fields empty.
    const std::string& UnreadableMemoFile() const { return unreadableMemo_; }

    int FieldCount() const { return static_cast<int>(fields_.size()); }
    const TDbfField& Field(int index) const { return fields_[static_cast<size_t>(index)]; }
    // Records the file really holds: never more than the bytes after the header allow.
    int RecordCount() const { return rows_; }
    // What the header claims, which may be more than the file holds.
    int64_t HeaderRecordCount() const { return headerCount_; }

    // Records are numbered from 1. Out-of-range numbers give an empty cell and false.
    bool IsDeleted(int record);
    std::string CellText(int record, int field);
    bool CanEdit(int field) const;
    // Checks text against the field (width, number form, date) and writes it.
    TDbfEditResult SetCellText(int record, int field, const std::string& text);
    // The field's bytes for text, or false when it does not fit.
    bool EncodeCell(int field, const std::string& text, std::string& bytes) const;

    // Marks the record deleted (shown still, with its mark) or takes the mark away.
    TDbfEditResult SetDeleted(int record, bool deleted);
    // A blank record behind the last one the file holds (also one another program appended
    // meanwhile); record is its number. Done under the header's lock.
    TDbfEditResult AppendRecord(int& record);

    // The record's lock, as Clipper-compatible programs take it: one byte per record far past any
    // real file size; record 0 is the header's lock, taken for appending. Lock waits up to
    // LockTimeoutMs and answers whether it got the lock.
    static constexpr int64_t kLockBase = 1000000000;
    bool LockRecord(int record);
    void UnlockRecord(int record);

private:
    const char* Record(int record);   // the record's bytes through the read buffer, or nullptr
    std::string MemoFirstLine(const std::string& blockField);
    // Writes today as the date of last update, and the record count unless it is negative.
    bool StampHeader(int count);

    std::string fileName_;
    TFdCloser fd_;
    TFdCloser memoFd_;
    std::string unreadableMemo_;
    bool readOnly_ = false;
    bool oem_ = false;
    int headerLength_ = 0;
    int recordLength_ = 0;
    int64_t headerCount_ = 0;
    int rows_ = 0;
    std::vector<TDbfField> fields_;
    // Read buffer: a window of whole records starting at record bufFirst_.
    std::vector<char> buf_;
    int bufFirst_ = 0;
    int bufCount_ = 0;
};
