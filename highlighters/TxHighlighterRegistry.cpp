// The list of highlighter classes: one include and one table line per language.
#include "highlighters/TxHighlighterRegistry.h"
#include "editor/TxEditHighlighter.h"
#include "platform/TextCompare.h"

#include "highlighters/TxHighlighterADSP21xx.h"
#include "highlighters/TxHighlighterAsm.h"
#include "highlighters/TxHighlighterAWK.h"
#include "highlighters/TxHighlighterBaan.h"
#include "highlighters/TxHighlighterBat.h"
#include "highlighters/TxHighlighterCAC.h"
#include "highlighters/TxHighlighterCache.h"
#include "highlighters/TxHighlighterCPM.h"
#include "highlighters/TxHighlighterCpp.h"
#include "highlighters/TxHighlighterCSS.h"
#include "highlighters/TxHighlighterDfm.h"
#include "highlighters/TxHighlighterDml.h"
#include "highlighters/TxHighlighterFortran.h"
#include "highlighters/TxHighlighterFoxpro.h"
#include "highlighters/TxHighlighterGalaxy.h"
#include "highlighters/TxHighlighterGeneral.h"
#include "highlighters/TxHighlighterGWS.h"
#include "highlighters/TxHighlighterHC11.h"
#include "highlighters/TxHighlighterHP48.h"
#include "highlighters/TxHighlighterHtml.h"
#include "highlighters/TxHighlighterIDL.h"
#include "highlighters/TxHighlighterIni.h"
#include "highlighters/TxHighlighterInno.h"
#include "highlighters/TxHighlighterJava.h"
#include "highlighters/TxHighlighterJScript.h"
#include "highlighters/TxHighlighterKix.h"
#include "highlighters/TxHighlighterM3.h"
#include "highlighters/TxHighlighterModelica.h"
#include "highlighters/TxHighlighterMsg.h"
#include "highlighters/TxHighlighterPas.h"
#include "highlighters/TxHighlighterPerl.h"
#include "highlighters/TxHighlighterPHP.h"
#include "highlighters/TxHighlighterProgress.h"
#include "highlighters/TxHighlighterPython.h"
#include "highlighters/TxHighlighterSDD.h"
#include "highlighters/TxHighlighterSml.h"
#include "highlighters/TxHighlighterSQL.h"
#include "highlighters/TxHighlighterTclTk.h"
#include "highlighters/TxHighlighterURI.h"
#include "highlighters/TxHighlighterVB.h"
#include "highlighters/TxHighlighterVBScript.h"
#include "highlighters/TxHighlighterXML.h"

namespace {

// Each instantiation wraps one constructor in a plain function, because a constructor's address
// cannot be taken and the create field holds a function pointer. T must derive from
// TTxCustomHighlighter and accept a QObject* as its only argument.
template <class T>
TTxCustomHighlighter* New(QObject* owner)
{
    // The raw pointer leaves here with no smart pointer around it, so whoever calls create
    // directly must settle its ownership. CreateHighlighter does so with a unique_ptr.
    return new T(owner);
}

// The string and the template argument of a row are independent, and the compiler does not check
// that they agree, so both must be edited together. The vector is filled during static
// initialisation, so code that runs in another unit's static initialiser must not count on its
// rows.
const std::vector<TTxHighlighterClass> kClasses = {
    {"TTxADSP21xxSyntax", New<TTxADSP21xxSyntax>},
    {"TTxAsmSyntax", New<TTxAsmSyntax>},
    {"TTxAWKSyntax", New<TTxAWKSyntax>},
    {"TTxBaanSyntax", New<TTxBaanSyntax>},
    {"TTxBatSyntax", New<TTxBatSyntax>},
    {"TTxCacheSyntax", New<TTxCacheSyntax>},
    {"TTxCACSyntax", New<TTxCACSyntax>},
    {"TTxCPMSyntax", New<TTxCPMSyntax>},
    {"TTxCppSyntax", New<TTxCppSyntax>},
    {"TTxCssSyntax", New<TTxCssSyntax>},
    {"TTxDfmSyntax", New<TTxDfmSyntax>},
    {"TTxDmlSyntax", New<TTxDmlSyntax>},
    {"TTxFortranSyntax", New<TTxFortranSyntax>},
    {"TTxFoxproSyntax", New<TTxFoxproSyntax>},
    {"TTxGalaxySyntax", New<TTxGalaxySyntax>},
    {"TTxGeneralSyntax", New<TTxGeneralSyntax>},
    {"TTxGWScriptSyntax", New<TTxGWScriptSyntax>},
    {"TTxHC11Syntax", New<TTxHC11Syntax>},
    {"TTxHP48Syntax", New<TTxHP48Syntax>},
    {"TTxHTMLSyntax", New<TTxHTMLSyntax>},
    {"TTxIdlSyntax", New<TTxIdlSyntax>},
    {"TTxIniSyntax", New<TTxIniSyntax>},
    {"TTxInnoSyntax", New<TTxInnoSyntax>},
    {"TTxJavaSyntax", New<TTxJavaSyntax>},
    {"TTxJScriptSyntax", New<TTxJScriptSyntax>},
    {"TTxKixSyntax", New<TTxKixSyntax>},
    {"TTxM3Syntax", New<TTxM3Syntax>},
    {"TTxModelicaSyntax", New<TTxModelicaSyntax>},
    {"TTxMsgSyntax", New<TTxMsgSyntax>},
    {"TTxPasSyntax", New<TTxPasSyntax>},
    {"TTxPerlSyntax", New<TTxPerlSyntax>},
    {"TTxPHPSyntax", New<TTxPHPSyntax>},
    {"TTxProgressSyntax", New<TTxProgressSyntax>},
    {"TTxPythonSyntax", New<TTxPythonSyntax>},
    {"TTxSDDSyntax", New<TTxSDDSyntax>},
    {"TTxSMLSyntax", New<TTxSMLSyntax>},
    {"TTxSQLSyntax", New<TTxSQLSyntax>},
    {"TTxTclTkSyntax", New<TTxTclTkSyntax>},
    {"TTxURISyntax", New<TTxURISyntax>},
    {"TTxVBScriptSyntax", New<TTxVBScriptSyntax>},
    {"TTxVBSyntax", New<TTxVBSyntax>},
    {"TTxXMLSyntax", New<TTxXMLSyntax>},
};

// Cuts the prefix first and the suffix second: "TTxPasSyntax" becomes "PasSyntax" and then "Pas".
// Both tests are case-sensitive, and a name with neither part comes back unchanged.
std::string ShortName(const std::string& className)
{
    std::string s = className;
    // Searching backwards from position 0 can only match at the start, so this is a prefix test
    // that does not scan the rest of the name.
    if (s.rfind("TTx", 0) == 0)
        s.erase(0, 3);
    // The size must exceed 6, so a name that is just "Syntax" at this point stays whole instead of
    // becoming empty.
    if (s.size() > 6 && s.compare(s.size() - 6, 6, "Syntax") == 0)
        s.erase(s.size() - 6);
    return s;
}

}  // namespace

const std::vector<TTxHighlighterClass>& AllHighlighterClasses()
{
    return kClasses;
}

// Passes on the names only; no highlighter is constructed and the factories are not used here.
void RegisterAllHighlighters()
{
    for (const TTxHighlighterClass& c : kClasses)
        TTxCustomHighlighter::RegisterHighlighter(c.className);
}

// Whole names are compared, so "VB" finds TTxVBSyntax and not TTxVBScriptSyntax. The short name
// comes from the class name and not from the header's name: TTxGWScriptSyntax answers to
// "GWScript", not to "GWS". The result points into the table, so the caller must not delete it.
const TTxHighlighterClass* FindHighlighterClass(const std::string& name)
{
    for (const TTxHighlighterClass& c : kClasses)
        if (AnsiSameText(name, c.className) || AnsiSameText(name, ShortName(c.className)))
            return &c;
    return nullptr;
}

// An unknown name gives an empty pointer, which the caller must test before use. Otherwise the
// returned unique_ptr deletes the highlighter, even though owner was handed to its constructor.
std::unique_ptr<TTxCustomHighlighter> CreateHighlighter(const std::string& name, QObject* owner)
{
    const TTxHighlighterClass* c = FindHighlighterClass(name);
    return c ? std::unique_ptr<TTxCustomHighlighter>(c->create(owner)) : nullptr;
}
