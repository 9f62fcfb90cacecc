// The C/C++ highlighter: directives with continuations and comments inside them, continued
// strings, the number forms of C, and asm statements and blocks shown with their own attribute.
#pragma once
#include "highlighters/TxHighlighterFamily.h"

// Scans C and C++ one token at a time and keeps the state between lines in a range that joins the
// open construct with the asm context around it. Scan chooses a scanner from that range or from
// the current byte, and the scanners set the token's kind and the range that follows. Two members
// add state within a line: one marks the tokens that open asm, the other the place where a
// directive gave way to a comment. CurrentTokenKind must be read after the scan, as it depends on
// both the new range and the flag.
class TTxCppSyntax : public TTxFamilyHighlighter {
public:
    // The scanners set these, except tkAsm, which comes from CurrentTokenKind alone.
    enum TCppTokenKind {
        tkAsm,
        tkComment,
        tkDirective,
        tkIdentifier,
        tkKeyword,
        tkLineEnd,
        tkNumber,
        tkSpace,
        tkString,
        tkSymbol,
        tkUnknown,
        tkChar,
        tkFloat,
        tkHex,
        tkOctal
    };
    // 6, 8 and 9 are unused. From 12 on: directives and continued strings inside an asm
    // statement or block, which return to it when they end.
    enum TCppRange {
        rsNone = 0,
        rsComment = 1,
        rsCommentAsm = 2,
        rsCommentAsmBlock = 3,
        rsAsm = 4,
        rsAsmBlock = 5,
        rsDirectiveComment = 7,
        rsStringContinued = 10,
        rsDirectiveContinued = 11,
        rsDirectiveCommentAsm = 12,
        rsDirectiveCommentAsmBlock = 13,
        rsStringContinuedAsm = 14,
        rsStringContinuedAsmBlock = 15,
        rsDirectiveContinuedAsm = 16,
        rsDirectiveContinuedAsmBlock = 17
    };

    explicit TTxCppSyntax(QObject* owner = nullptr);

    int CurrentTokenKind() const override;
    TTxCharSet IdentifierCharSet() const override;
    std::string SampleSourceText() const override;
    bool IsKnownRange(std::uintptr_t value) const override;
    // Answers false when the scanner has to be run; end is then left untouched.
    bool LineEndRange(std::string_view line, std::uintptr_t range, std::uintptr_t& end) const override;

    TTxHighlighterAttributes* AsmAttri() const { return TableAttribute(atAsm); }
    TTxHighlighterAttributes* CommentAttri() const { return TableAttribute(atComment); }
    TTxHighlighterAttributes* IdentifierAttri() const { return TableAttribute(atIdentifier); }
    TTxHighlighterAttributes* InvalidAttri() const { return TableAttribute(atInvalid); }
    TTxHighlighterAttributes* KeyAttri() const { return TableAttribute(atKey); }
    TTxHighlighterAttributes* NumberAttri() const { return TableAttribute(atNumber); }
    TTxHighlighterAttributes* CharAttri() const { return TableAttribute(atChar); }
    TTxHighlighterAttributes* FloatAttri() const { return TableAttribute(atFloat); }
    TTxHighlighterAttributes* HexAttri() const { return TableAttribute(atHex); }
    TTxHighlighterAttributes* OctalAttri() const { return TableAttribute(atOctal); }
    TTxHighlighterAttributes* SpaceAttri() const { return TableAttribute(atSpace); }
    TTxHighlighterAttributes* StringAttri() const { return TableAttribute(atString); }
    TTxHighlighterAttributes* SymbolAttri() const { return TableAttribute(atSymbol); }
    TTxHighlighterAttributes* DirecAttri() const { return TableAttribute(atDirec); }

protected:
    void Scan() override;
    // -1 equals no position, so a place from another line cannot be taken for one on this line.
    void ResetLineState() override { directiveCommentAt_ = -1; }
    void ClearTokenFlags() override { asmKeyword_ = false; }
    // Saved with the scan state, so that a scan taken up between a directive and its comment still
    // steps over the opener.
    void SaveLineState(std::intptr_t (&extra)[2]) const override { extra[0] = directiveCommentAt_; }
    void RestoreLineState(const std::intptr_t (&extra)[2]) override { directiveCommentAt_ = static_cast<int>(extra[0]); }
    void ResumeToken(int resume) override;

private:
    void Dispatch();
    void ScanComment();
    // outer must be rsNone, rsAsm or rsAsmBlock: it is the state the directive returns to.
    void ScanDirectiveBody(TCppRange outer);
    void ScanDirectiveContinued();
    void ScanStringContinued();
    void ScanStringBody();
    void ScanCharBody();
    // Codes a body scanner passes along with its marks; ResumeToken maps them back to that
    // scanner.
    static constexpr int kResumeString = 1;
    static constexpr int kResumeChar = 2;
    static constexpr int kResumeDirective = 3;
    void ScanSlash();
    void ScanHash();
    void ScanWord();
    void ScanNumber();
    void ScanSymbol();

    // Set for the asm word and for the "{" after it, so that they keep their own kinds although
    // range_ is already in asm.
    bool asmKeyword_ = false;
    // Where a directive stopped before "/*": the comment scanner steps over the opener there.
    int directiveCommentAt_ = -1;
    // Rows of the attribute table.
    enum TAttributeRow {
        // Used as keys by the constructor's table and by the accessors above.
        atAsm,
        atComment,
        atIdentifier,
        atInvalid,
        atKey,
        atNumber,
        atChar,
        atFloat,
        atHex,
        atOctal,
        atSpace,
        atString,
        atSymbol,
        atDirec
    };
};
