// The VBScript highlighter: the Visual Basic scanner with the VBScript words.
#pragma once
#include "highlighters/TxHighlighterVB.h"

class TTxVBScriptSyntax : public TTxBasicSyntax {
public:
    using TVBScriptTokenKind = TVBTokenKind;

    explicit TTxVBScriptSyntax(QObject* owner = nullptr);
    std::string SampleSourceText() const override;
};
