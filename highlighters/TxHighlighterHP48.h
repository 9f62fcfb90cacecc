// The HP48 highlighter: RPL with embedded M and SASM assembler blocks, each mode with its own key,
// text and comment attribute; words are runs of non-blank bytes looked up case-sensitively.
#pragma once
#include "highlighters/TxHighlighterFamily.h"
#include <array>

// A word list hashed into 127 buckets by CRC-16/KERMIT; duplicates are kept, lookups are exact.
class TSpeedStringList {
public:
    void Add(const std::string& word);
    bool Contains(const char* p, int len) const;
    void Clear();
    // One word a line (CR LF, CR or LF separate them).
    void LoadFromText(const std::string& text);
    // Every word followed by CR LF, bucket by bucket.
    std::string Text() const;

private:
    static int Bucket(const char* p, int len);
    std::array<std::vector<std::string>, 128> buckets_;
};

class TTxHP48Syntax : public TTxFamilyHighlighter {
public:
    enum THP48TokenKind {
        tkLineEnd, tkAsmKey, tkAsmText, tkAsmComment, tkSAsmKey, tkSAsmText, tkSAsmComment, tkRplKey, tkRplText,
        tkRplComment
    };
    enum TRangeState { rsRpl, rsComRpl, rssasm1, rssasm2, rssasm3, rsAsm, rsComAsm2, rsComAsm1 };
    static constexpr int kAttributeCount = 10;

    explicit TTxHP48Syntax(QObject* owner = nullptr);

    // The ten attributes in their own order, not in the base's sorted list.
    int AttributeCount() const override { return kAttributeCount; }
    TTxHighlighterAttributes* AttributeByIndex(int index) const override;
    TTxHighlighterAttributes* StandardAttribute(int) const override { return nullptr; }
    // A blank run of a range the scanner does not know has the line end's kind too; an empty token
    // of that kind ends the line, as the frame's end after a run cut at the end of a part does.
    bool AtLineEnd() const override { return atLineEnd_ || (tokenKind_ == tkLineEnd && pos_ == tokenStart_); }
    void ClearRange() override { range_ = baseRange_; }
    void Assign(const TObject* source) override;
    bool ReadFromRegistry(TTxRegistryRoot root, const std::string& keyPath) override;
    bool WriteToRegistry(TTxRegistryRoot root, const std::string& keyPath) override;

    // The published attribute properties by kind (1..9); setting copies colours and style.
    TTxHighlighterAttributes* Attri(int kind) const { return AttributeByIndex(kind); }
    void SetAttri(int kind, const TTxHighlighterAttributes& value);
    // The same one by one.
    TTxHighlighterAttributes* AsmKey() const { return Attri(tkAsmKey); }
    void SetAsmKey(const TTxHighlighterAttributes& value) { SetAttri(tkAsmKey, value); }
    TTxHighlighterAttributes* AsmTxt() const { return Attri(tkAsmText); }
    void SetAsmTxt(const TTxHighlighterAttributes& value) { SetAttri(tkAsmText, value); }
    TTxHighlighterAttributes* AsmComment() const { return Attri(tkAsmComment); }
    void SetAsmComment(const TTxHighlighterAttributes& value) { SetAttri(tkAsmComment, value); }
    TTxHighlighterAttributes* sAsmKey() const { return Attri(tkSAsmKey); }
    void SetsAsmKey(const TTxHighlighterAttributes& value) { SetAttri(tkSAsmKey, value); }
    TTxHighlighterAttributes* sAsmTxt() const { return Attri(tkSAsmText); }
    void SetsAsmTxt(const TTxHighlighterAttributes& value) { SetAttri(tkSAsmText, value); }
    TTxHighlighterAttributes* sAsmComment() const { return Attri(tkSAsmComment); }
    void SetsAsmComment(const TTxHighlighterAttributes& value) { SetAttri(tkSAsmComment, value); }
    TTxHighlighterAttributes* RplKey() const { return Attri(tkRplKey); }
    void SetRplKey(const TTxHighlighterAttributes& value) { SetAttri(tkRplKey, value); }
    TTxHighlighterAttributes* RplTxt() const { return Attri(tkRplText); }
    void SetRplTxt(const TTxHighlighterAttributes& value) { SetAttri(tkRplText, value); }
    TTxHighlighterAttributes* RplComment() const { return Attri(tkRplComment); }
    void SetRplComment(const TTxHighlighterAttributes& value) { SetAttri(tkRplComment, value); }
    TRangeState BaseRange() const { return baseRange_; }
    void SetBaseRange(TRangeState value) { baseRange_ = value; }

    TSpeedStringList& AsmWords() { return asmWords_; }
    TSpeedStringList& RplWords() { return rplWords_; }

protected:
    void Scan() override;
    void ResetLineState() override { atLineEnd_ = false; }

private:
    bool BlankAt(int i) const { return i < 0 || (line_.At(i) >= 1 && line_.At(i) <= 32); }
    bool EndOrBlankAt(int i) const { return line_.At(i) <= 32; }
    int WordEnd(int from) const;
    void SkipFieldBlanks();
    void ScanBytes();
    void ScanWord();
    void ScanAsmCommentBody(char close);
    void ScanSasmLabel();
    void ScanSasmOpcode();

    std::array<TTxHighlighterAttributes*, kAttributeCount> attrs_{};
    TSpeedStringList asmWords_;
    TSpeedStringList rplWords_;
    TSpeedStringList sasmWords_;
    TRangeState baseRange_ = rsRpl;
    bool atLineEnd_ = false;
};
