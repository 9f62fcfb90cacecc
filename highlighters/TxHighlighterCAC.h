// The CA-Clipper highlighter: xBase keywords, preprocessor lines, "//" and block comments, and
// the "*" in the first column that comments out a line.
#pragma once
#include "highlighters/TxHighlighterFamily.h"

class TTxCACSyntax : public TTxFamilyHighlighter {
public:
    enum TCACTokenKind {
        tkComment,
        tkDirective,
        tkIdentifier,
        tkKeyword,
        tkLineEnd,
        tkNumber,
        tkSpace,
        tkString,
        tkOperator,
        tkUnknown
    };
    // 0 is never produced and scans like rsNone.
    enum TCACRange { rsCComment = 1, rsNone = 2 };

    explicit TTxCACSyntax(QObject* owner = nullptr);

    TTxHighlighterAttributes* CommentAttri() const { return TableAttribute(atComment); }
    TTxHighlighterAttributes* IdentifierAttri() const { return TableAttribute(atIdentifier); }
    TTxHighlighterAttributes* KeyAttri() const { return TableAttribute(atKey); }
    TTxHighlighterAttributes* NumberAttri() const { return TableAttribute(atNumber); }
    TTxHighlighterAttributes* SpaceAttri() const { return TableAttribute(atSpace); }
    TTxHighlighterAttributes* StringAttri() const { return TableAttribute(atString); }
    TTxHighlighterAttributes* OperatorAttri() const { return TableAttribute(atOperator); }
    TTxHighlighterAttributes* DirecAttri() const { return TableAttribute(atDirec); }

protected:
    void Scan() override;
    void ResumeToken(int) override { ScanDirective(); }

private:
    void ScanBlockComment();
    void ScanDirective();
    static constexpr int kResumeDirective = 1;

    // Rows of the attribute table.
    enum TAttributeRow { atComment, atIdentifier, atKey, atNumber, atSpace, atString, atOperator, atDirec };
};
