// Search engines for the editor's search and replace: the abstract contract and the literal
// quick search (optionally case-sensitive, optionally whole words).
#pragma once
#include "platform/Object.h"
#include <QObject>
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class TTxEditSearchCustom : public QObject, public TObject {
public:
    explicit TTxEditSearchCustom(QObject* owner = nullptr) : QObject(owner) {}

    virtual std::string CurrentPattern() const = 0;
    virtual void ChangePattern(const std::string& value) = 0;
    virtual int PatternLength() const = 0;
    // The length of match index (0-based); a literal engine answers the pattern length for all.
    virtual int PatternLength(int index) const
    {
        (void)index;
        return PatternLength();
    }
    // 1-based start of match index (0-based), 0 outside the results.
    virtual int MatchPosition(int index) const = 0;
    virtual int MatchCount() const = 0;
    // Bit 0 match case, bit 1 whole word: the first two of the editor's search options.
    virtual void ApplyOptions(uint32_t optionBits) = 0;
    // Finds every match in the line, without overlaps; answers their count.
    virtual int FindAllIn(std::string_view line) = 0;
    virtual std::string ReplacementFor(const std::string& found, const std::string& replacement) = 0;
};

constexpr uint32_t kSearchMatchCase = 1u << 0;
constexpr uint32_t kSearchWholeWord = 1u << 1;

class TTxEditSearch : public TTxEditSearchCustom {
public:
    explicit TTxEditSearch(QObject* owner = nullptr);

    std::string CurrentPattern() const override { return pattern_; }
    void ChangePattern(const std::string& value) override;
    using TTxEditSearchCustom::PatternLength;
    int PatternLength() const override { return static_cast<int>(pattern_.size()); }
    int MatchPosition(int index) const override;
    int MatchCount() const override { return static_cast<int>(results_.size()); }
    void ApplyOptions(uint32_t optionBits) override;
    // Raises Exception "Pattern is empty" when there is no pattern.
    int FindAllIn(std::string_view line) override;
    std::string ReplacementFor(const std::string& found, const std::string& replacement) override;

    bool MatchCase() const { return matchCase_; }
    bool WholeWord() const { return wholeWord_; }
    // The code page the text is in: case folding and word bounds follow the OEM one (CP850)
    // when set, else the ANSI one. The engine is shared, so callers set it before each search.
    bool Oem() const { return oem_; }
    void SetOem(bool value);

private:
    void BuildCharTables();
    void BuildTables();
    bool IsWholeWord(std::string_view text, std::size_t first, std::size_t last) const;
    bool Accept(std::string_view text, std::size_t first) const;
    void QuickSearch(std::string_view text);
    void BlockSearch(std::string_view text);

    std::array<unsigned char, 256> translate_{};
    std::array<bool, 256> delimiter_{};
    std::string pattern_;
    std::string foldedPattern_;          // the pattern through the translate table
    std::array<int, 256> shift_{};       // by raw byte: the shift of its translated value
    std::array<bool, 256> isLast_{};     // by raw byte: translates to the pattern's last byte
    int lookAt_ = 1;
    // The raw bytes that translate to the pattern's first and last byte, for the block search
    // that tests sixteen window positions at once; blockBytes_ is false where there are more
    // than two of either.
    std::array<unsigned char, 2> firstBytes_{};
    std::array<unsigned char, 2> lastBytes_{};
    bool blockBytes_ = false;
    bool tablesBuilt_ = false;
    bool matchCase_ = false;
    bool wholeWord_ = false;
    bool oem_ = false;
    std::vector<int> results_;
};
