// The VBScript highlighter: its words and sample.
#include "highlighters/TxHighlighterVBScript.h"

namespace {

// Supplies the VBScript words, file filter and sample text to the shared Basic scanner and adds no
// scanning of its own. The table is built once by MakeWords, which ignores case, so the mixed
// spelling of the list does not matter.
const char* const kKeywords =
    "And As Boolean ByRef ByVal Byte Call Case Class Const Currency Debug Dim Do Double Each Else ElseIf Empty "
    "End EndIf Enum Eqv Erase Error Event Exit Explicit False For Function Get GoTo If Imp Implements In "
    "Integer Is LSet Let Like Long Loop Me Mod New Next Not Nothing Null On Option Optional Or ParamArray "
    "Preserve Private Public RSet RaiseEvent Randomize ReDim Resume Select Set Shared Single Static Stop Sub "
    "Then To True Type TypeOf Until Variant Wend While With Xor default property";

const TTxKeywordTable& Words()
{
    static const TTxKeywordTable table = [] { return TTxVBScriptSyntax::MakeWords(kKeywords, "Rem"); }();
    return table;
}

}  // namespace

// Passing tkIdentifier as the unknown kind makes a byte the scanner has no rule for an ordinary
// identifier. Words() returns a static table, so the reference kept by the base stays valid.
TTxVBScriptSyntax::TTxVBScriptSyntax(QObject* owner)
    : TTxBasicSyntax(owner,
                     TTxLanguageInfo{"MS VBScript", "VBScript Files (*.vbs)|*.vbs", tkLineEnd, 0, 1, true, true},
                     Words(), tkIdentifier)
{
}

std::string TTxVBScriptSyntax::SampleSourceText() const
{
    return "' Syntax highlighting\r\n"
           "function printNumber()\r\n"
           "  number = 12345\r\n"
           "  document.write(\"The number is \" + number)\r\n"
           "  for i = 0 to 10\r\n"
           "    x = x + 1.0\r\n"
           "  next\r\n"
           "end function";
}
