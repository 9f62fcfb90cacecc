// The Object Pascal highlighter: keywords by language version and context, three comment
// styles, directives, strings, character constants, numbers and inline assembler blocks.
#pragma once
#include "highlighters/TxHighlighterFamily.h"

// Splits Object Pascal source into coloured tokens, one per Scan call. Whatever is open, be it a
// comment, a directive, an asm block, a property declaration or an exports clause, is held in
// range_, which steers the next call and lets a comment run over line ends. The version and
// package settings decide which words count as keywords, and package source needs dvDelphi3 or
// later. Take a token's kind from CurrentTokenKind, which turns code tokens into tkAsm inside an
// asm block.
enum TDelphiVersion {
    // Values must rise with the version, since ScanWord compares them, and must fit the low four
    // bits of a keyword tag, so 15 is the highest usable one.
    dvDelphi1,
    dvDelphi2,
    dvDelphi3,
    dvDelphi4,
    dvDelphi5,
    dvDelphi6,
    dvDelphi7,
    dvDelphi8,
    dvDelphi2005
};

class TTxPasSyntax : public TTxFamilyHighlighter {
public:
    enum TPasTokenKind {
        tkAsm,
        tkComment,
        tkIdentifier,
        tkKeyword,
        tkLineEnd,
        tkNumber,
        tkSpace,
        tkString,
        tkSymbol,
        tkUnknown,
        tkFloat,
        tkHex,
        tkDirective,
        tkChar
    };
    enum TPasRange {
        rsAnsiComment = 1,
        rsAnsiCommentAsm,
        rsAsm,
        rsBraceComment,
        rsBraceCommentAsm,
        rsProperty,
        rsExports,
        rsDirective,
        rsDirectiveAsm,
        rsNone,
        // Comments and directives inside a property declaration or exports clause return there.
        rsAnsiCommentProperty,
        rsAnsiCommentExports,
        rsBraceCommentProperty,
        rsBraceCommentExports,
        rsDirectiveProperty,
        rsDirectiveExports,
        // Stays last: it is 17, one past rsDirectiveExports, and goes to the base class as the
        // range count.
        rsRangeCount
    };

    explicit TTxPasSyntax(QObject* owner = nullptr);

    int CurrentTokenKind() const override;
    TTxCharSet IdentifierCharSet() const override { return LatinIdentChars(); }
    std::string SampleSourceText() const override;

    TDelphiVersion DelphiVersion() const { return version_; }
    void SetDelphiVersion(TDelphiVersion value);
    bool PackageSource() const { return packageSource_; }
    void SetPackageSource(bool value);

    TTxHighlighterAttributes* AsmAttri() const { return TableAttribute(atAsm); }
    TTxHighlighterAttributes* CommentAttri() const { return TableAttribute(atComment); }
    TTxHighlighterAttributes* DirectiveAttri() const { return TableAttribute(atDirective); }
    TTxHighlighterAttributes* IdentifierAttri() const { return TableAttribute(atIdentifier); }
    TTxHighlighterAttributes* KeyAttri() const { return TableAttribute(atKey); }
    TTxHighlighterAttributes* NumberAttri() const { return TableAttribute(atNumber); }
    TTxHighlighterAttributes* FloatAttri() const { return TableAttribute(atFloat); }
    TTxHighlighterAttributes* HexAttri() const { return TableAttribute(atHex); }
    TTxHighlighterAttributes* SpaceAttri() const { return TableAttribute(atSpace); }
    TTxHighlighterAttributes* StringAttri() const { return TableAttribute(atString); }
    TTxHighlighterAttributes* CharAttri() const { return TableAttribute(atChar); }
    TTxHighlighterAttributes* SymbolAttri() const { return TableAttribute(atSymbol); }

protected:
    void Scan() override;
    // asmKeyword_ may hold for the word "asm" alone; left set, it would keep the rest of the block
    // from showing as tkAsm.
    void ClearTokenFlags() override { asmKeyword_ = false; }

private:
    void ScanAnsiComment();
    void ScanBraceComment();
    void ScanNumber();
    int ScanWord();

    bool asmKeyword_ = false;
    TDelphiVersion version_ = dvDelphi2005;
    // True by default, which the default version above allows.
    bool packageSource_ = true;
    // Rows of the attribute table.
    enum TAttributeRow {
        atAsm,
        atComment,
        atDirective,
        atIdentifier,
        atKey,
        atNumber,
        atFloat,
        atHex,
        atSpace,
        atString,
        atChar,
        atSymbol
    };
};
