// The highlighter registry: the module's components in their order, the display list, file
// matching, dialog filters and the colour files.
#include "app/vy_syn.h"
#include "app/options/vy_settings.h"
#include "editor/TxEditSearch.h"
#include "highlighters/TxHighlighterADSP21xx.h"
#include "highlighters/TxHighlighterAWK.h"
#include "highlighters/TxHighlighterAsm.h"
#include "highlighters/TxHighlighterBaan.h"
#include "highlighters/TxHighlighterBat.h"
#include "highlighters/TxHighlighterCAC.h"
#include "highlighters/TxHighlighterCPM.h"
#include "highlighters/TxHighlighterCSS.h"
#include "highlighters/TxHighlighterCache.h"
#include "highlighters/TxHighlighterCpp.h"
#include "highlighters/TxHighlighterDfm.h"
#include "highlighters/TxHighlighterDml.h"
#include "highlighters/TxHighlighterFortran.h"
#include "highlighters/TxHighlighterFoxpro.h"
#include "highlighters/TxHighlighterGWS.h"
#include "highlighters/TxHighlighterGalaxy.h"
#include "highlighters/TxHighlighterGeneral.h"
#include "highlighters/TxHighlighterHC11.h"
#include "highlighters/TxHighlighterHP48.h"
#include "highlighters/TxHighlighterHtml.h"
#include "highlighters/TxHighlighterIDL.h"
#include "highlighters/TxHighlighterIni.h"
#include "highlighters/TxHighlighterInno.h"
#include "highlighters/TxHighlighterJScript.h"
#include "highlighters/TxHighlighterJava.h"
#include "highlighters/TxHighlighterKix.h"
#include "highlighters/TxHighlighterM3.h"
#include "highlighters/TxHighlighterModelica.h"
#include "highlighters/TxHighlighterMsg.h"
#include "highlighters/TxHighlighterPHP.h"
#include "highlighters/TxHighlighterPas.h"
#include "highlighters/TxHighlighterPerl.h"
#include "highlighters/TxHighlighterProgress.h"
#include "highlighters/TxHighlighterPython.h"
#include "highlighters/TxHighlighterSDD.h"
#include "highlighters/TxHighlighterSQL.h"
#include "highlighters/TxHighlighterSml.h"
#include "highlighters/TxHighlighterTclTk.h"
#include "highlighters/TxHighlighterURI.h"
#include "highlighters/TxHighlighterVB.h"
#include "highlighters/TxHighlighterVBScript.h"
#include "highlighters/TxHighlighterXML.h"
#include "highlighters/TxURIOpener.h"
#include "app/vy_class.h"
#include "platform/AtomicFile.h"
#include "platform/CodePage.h"
#include "platform/FileTrust.h"
#include "platform/IniFile.h"
#include "platform/PathNames.h"
#include "platform/Strings.h"
#include "shared/kl_ini.h"
#include "shared/kl_msgbx.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>

// Builds one object per row of a component table, then answers questions about languages from two
// lists. kComponents fixes the objects and the order in which a file name is tried; kDisplay fixes
// the order and titles the user sees, and its entries point at the same highlighters. The
// constructor must fill components_ before it looks up highlighters by name and builds display_.
// Whether a language is enabled is read from the settings each time it is asked. Colours are
// loaded and saved per display entry, in a folder beside the settings file.
TdmEditModule* dmEditModule = nullptr;

// The index is stored as the pointer value itself, so the result must not be dereferenced. Index 0
// becomes a null pointer, and a null object reads back as 0, so an entry without an object looks
// the same as one for the first display entry.
TObject* DisplayIndexObject(int index)
{
    return reinterpret_cast<TObject*>(static_cast<std::intptr_t>(index));
}

int ObjectDisplayIndex(const TObject* object)
{
    return static_cast<int>(reinterpret_cast<std::intptr_t>(object));
}

namespace {

template <class T>
TTxCustomHighlighter* Make(QObject* owner)
{
    return new T(owner);
}

struct TComponentDef {
    // Also the key of the language's setting and, without its first two characters, the name of
    // its colour file; renaming a component cuts it off from what a user has stored.
    const char* name;
    TTxCustomHighlighter* (*create)(QObject* owner); // nullptr: not a highlighter
    const char* filter;                              // nullptr: the class default
    int tag;
};

// The order decides the automatic choice by file name.
const TComponentDef kComponents[] = {
    {"syCpp", Make<TTxCppSyntax>, "C++ Dateien (*.c,*.cpp,*.h,*.hpp)|*.c;*.cpp;*.h;*.hpp", 0},
    {"syFortran", Make<TTxFortranSyntax>, "Fortran Dateien (*.for)|*.for", 0},
    {"syGeneral", Make<TTxGeneralSyntax>, nullptr, 0},
    {"syJava", Make<TTxJavaSyntax>, "Java Dateien (*.java)|*.java", 0},
    {"syM3", Make<TTxM3Syntax>, "Modula-3 Dateien (*.m3)|*.m3", 0},
    {"syPascal", Make<TTxPasSyntax>, "Pascal Dateien (*.pas,*.dpr,*.dpk,*.inc)|*.pas;*.dpr;*.dpk;*.inc", 0},
    {"syVB", Make<TTxVBSyntax>, "Visual Basic Dateien (*.bas)|*.bas", 0},
    {"syCss", Make<TTxCssSyntax>, nullptr, 0},
    {"syHtml", Make<TTxHTMLSyntax>, "HTML Dokumente (*.htm,*.html)|*.htm;*.html", 0},
    {"syJavaScript", Make<TTxJScriptSyntax>, "Javascript Dateien (*.js)|*.js", 0},
    {"syPhp", Make<TTxPHPSyntax>, "PHP Dateien (*.php,*.php3,*.phtml,*.inc)|*.php;*.php3;*.phtml;*.inc", 0},
    {"syVBScript", Make<TTxVBScriptSyntax>, "VBScript Dateien (*.vbs)|*.vbs", 0},
    {"syAWK", Make<TTxAWKSyntax>, "AWK Script (*.awk)|*.awk", 0},
    {"syBatches", Make<TTxBatSyntax>, "MS-DOS Batch Dateien (*.bat;*.cmd)|*.bat;*.cmd", 1},
    {"syKix", Make<TTxKixSyntax>, "Kix Skripte (*.kix)|*.kix", 0},
    {"syPerl", Make<TTxPerlSyntax>, "Perl Dateien (*.pl,*.pm,*.cgi)|*.pl;*.pm;*.cgi", 0},
    {"syPython", Make<TTxPythonSyntax>, "Python Dateien (*.py)|*.py", 0},
    {"syTclTk", Make<TTxTclTkSyntax>, "Tcl/Tk Dateien (*.tcl)|*.tcl", 0},
    {"syClipper", Make<TTxCACSyntax>, "Clipper Dateien (*.prg, *.ch, *.inc)|*.prg;*.ch;*.inc", 1},
    {"syCache", Make<TTxCacheSyntax>, "Cache Dateien (*.mac,*.inc,*.int)|*.mac;*.inc;*.int", 0},
    {"syFoxpro", Make<TTxFoxproSyntax>, "Foxpro Dateien (*.prg)|*.prg", 0},
    {"sySQL", Make<TTxSQLSyntax>, "SQL Dateien (*.sql)|*.sql", 0},
    {"syADSP21xx", Make<TTxADSP21xxSyntax>, "DSP Dateien (*.dsp,*.inc)|*.DSP;*.INC", 0},
    {"syAssembler", Make<TTxAsmSyntax>, "x86 Assembler Dateien (*.asm)|*.ASM", 0},
    {"syHC11", Make<TTxHC11Syntax>, "68HC11 Assembler Dateien (*.hc11,*.asm,*.asc)|*.HC11;*.ASM;*.ASC", 0},
    {"syHP48", Make<TTxHP48Syntax>, "HP48 Dateien (*.s,*.sou,*.a,*.hp)|*.s;*.sou;*.a;*.hp", 0},
    {"syDml", Make<TTxDmlSyntax>, "GEMBASE Dateien (*.dml,*.gem)|*.DML;*.GEM", 0},
    {"syModelicaSS", Make<TTxModelicaSyntax>, "Modelica Dateien (*.mo)|*.mo", 0},
    {"syModelica", Make<TTxModelicaSyntax>, "Modelica Dateien (*.mo)|*.mo", 0},
    {"sysSML", Make<TTxSMLSyntax>, "Standard ML Dateien (*.sml)|*.sml", 0},
    {"syDfm", Make<TTxDfmSyntax>, "Delphi/C++ Builder Form Dateien (*.dfm)|*.dfm", 0},
    {"syIni", Make<TTxIniSyntax>, "INI Dateien (*.ini)|*.ini", 0},
    {"syInno", Make<TTxInnoSyntax>, "Inno Setup Script Dateien (*.iss)|*.iss", 0},
    {"syBaan", Make<TTxBaanSyntax>, "Baan 4GL Dateien (*.cln)|*.cln", 0},
    {"syGalaxy", Make<TTxGalaxySyntax>, "Galaxy Dateien (*.gtv,*.galrep,*.txt)|*.gtv;*.galrep;*.txt", 0},
    {"syProgress", Make<TTxProgressSyntax>, "Progress Dateien (*.w,*.p,*.i)|*.w;*.p;*.i", 0},
    {"syXML", Make<TTxXMLSyntax>, "XML Dokument (*.xml,*.xsd,*.xsl,*.xslt)|*.xml;*.xsd;*.xsl;*.xslt", 0},
    {"syGWScript", Make<TTxGWScriptSyntax>, "GW-TEL Script (*.gws)|*.gws", 0},
    {"sySDD", Make<TTxSDDSyntax>, "Semanta DD Dateien (*.sdd)|*.sdd", 0},
    {"syCPM", Make<TTxCPMSyntax>, "CPM Reports (*.rdf,*.rif,*.rmf,*.rxf)|*.rdf;*.rif;*.rmf;*.rxf", 0},
    {"syMsg", Make<TTxMsgSyntax>, "Msg Dateien (*.msg)|*.msg", 0},
    {"syIdl", Make<TTxIdlSyntax>, "CORBA IDL Dateien (*.idl)|*.idl", 0},
    {"SearchEngine", nullptr, nullptr, 0},
    {"syURI", Make<TTxURISyntax>, "Alle Dateien (*.*)|*.*", 0},
    {"suoURIOpener", nullptr, nullptr, 0},
};

// The component must name a row of kComponents that creates a highlighter. An unknown name would
// put a null pointer into display_, and BuildFilter, FilterCount and the colour methods use those
// pointers without a check.
struct TDisplayDef {
    const char* name;
    const char* component;
};

// The position of a row is the display index that the lists carry. syGeneral has no row, so
// IndexOfHighlighter gives -1 for it. A new language needs a higher kDisplayCount as well: a row
// too many does not compile, and a row too few leaves null names.
const TDisplayDef kDisplay[TdmEditModule::kDisplayCount] = {
    {"Allgemein", "syURI"},
    {"C++", "syCpp"},
    {"Fortran", "syFortran"},
    {"Java", "syJava"},
    {"M3", "syM3"},
    {"Pascal/Delphi", "syPascal"},
    {"Visual Basic", "syVB"},
    {"Cascading Style Sheets", "syCss"},
    {"HTML", "syHtml"},
    {"Java Script", "syJavaScript"},
    {"PHP", "syPhp"},
    {"Visual Basic Script", "syVBScript"},
    {"AWK", "syAWK"},
    {"Stapelverarbeitungsdateien", "syBatches"},
    {"Kix Skripts", "syKix"},
    {"Perl", "syPerl"},
    {"Python", "syPython"},
    {"TclTk", "syTclTk"},
    {"Clipper/dBase", "syClipper"},
    {"Cache", "syCache"},
    {"FoxPro", "syFoxpro"},
    {"SQL", "sySQL"},
    {"DSP", "syADSP21xx"},
    {"x86 Assembler", "syAssembler"},
    {"68HC11 Assembler", "syHC11"},
    {"HP48", "syHP48"},
    {"GEMBASE", "syDml"},
    {"Modelica", "syModelicaSS"},
    {"Modelica", "syModelica"},
    {"Standard ML", "sysSML"},
    {"Delphi/C++ Builder Form", "syDfm"},
    {"Ini-Dateien", "syIni"},
    {"Inno Setup Scripts", "syInno"},
    {"Baan 4GL", "syBaan"},
    {"Galaxy", "syGalaxy"},
    {"Progress", "syProgress"},
    {"XML", "syXML"},
    {"GW-TEL", "syGWScript"},
    {"Semanta DD", "sySDD"},
    {"CPM Reports", "syCPM"},
    {"Msg", "syMsg"},
    {"Corba IDL", "syIdl"},
};

// "!" to "~" and 160 to 255.
std::string GeneralIdentifierChars()
{
    std::string chars;
    for (int c = '!'; c <= '~'; ++c)
        chars += static_cast<char>(c);
    // The counter is an int because an 8-bit one could not pass 255 and the loop would not end.
    for (int c = 160; c <= 255; ++c)
        chars += static_cast<char>(c);
    return chars;
}

// Takes what follows the last dot of the last path part: "a/x.Cpp" gives "CPP". A dot in a folder
// name does not count, so "v1.2/readme" gives an empty text, as do "readme" and "readme.".
std::string FileExtensionUpper(const std::string& fileName)
{
    const std::size_t slash = fileName.find_last_of('/');
    const std::size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    const std::size_t dot = fileName.find_last_of('.');
    if (dot == std::string::npos || dot < nameStart)
        return std::string();
    return AnsiUpperCase(std::string_view(fileName).substr(dot + 1));
}

} // namespace

// For "x.HPP" the extension is "HPP". The masks "*.c;*.cpp;*.h;*.hpp" are cut at the semicolons
// and each loses everything up to its first dot, so the fourth becomes "hpp" and matches in upper
// case. A null highlighter or a filter without a bar matches nothing.
bool HighlighterMatchesFile(const std::string& fileName, const TTxCustomHighlighter* highlighter)
{
    if (!highlighter)
        return false;
    const std::string filter = highlighter->DefaultFilter();
    const std::size_t bar = filter.find('|');
    if (bar == std::string::npos)
        return false;
    const std::string ext = FileExtensionUpper(fileName);
    const std::string_view masks = std::string_view(filter).substr(bar + 1);
    std::size_t start = 0;
    while (start < masks.size()) {
        std::size_t end = masks.find(';', start);
        if (end == std::string_view::npos)
            end = masks.size();
        std::string_view mask = masks.substr(start, end - start);
        const std::size_t dot = mask.find('.');
        // What remains is compared as plain text, not as a wildcard: "*.*" leaves "*", so syURI
        // does not match ordinary files by its mask and is reached as the fallback of the module's
        // HighlighterForFile instead.
        if (dot != std::string_view::npos)
            mask = mask.substr(dot + 1);
        // An empty mask is skipped, since it would otherwise equal the empty extension of a file
        // that has none.
        if (!mask.empty() && AnsiUpperCase(mask) == ext)
            return true;
        start = end + 1;
    }
    return false;
}

// Gives nullptr only while no module exists, because the module's own method falls back on syURI.
TTxCustomHighlighter* HighlighterForFile(const std::string& fileName)
{
    return dmEditModule ? dmEditModule->HighlighterForFile(fileName) : nullptr;
}

namespace {

// In the user's own folder, beside the settings; settings kept for this run only note nothing.
void RecordKeptCopiesBeside(const TIniFile* settings)
{
    const std::string name = settings ? settings->FileName() : std::string();
    TAtomicFile::SetKeptCopyRecord(name.empty() ? std::string() : FolderOf(name) + "tessivo-kept-copies");
}

} // namespace

// The order of steps matters. The components come first, since the lookups by name search
// components_, and the display list takes its pointers from there too. The global is set last, so
// it does not point at a registry that is still being built; a module created later takes it over.
TdmEditModule::TdmEditModule(QObject* owner, TIniFile* settings) : QObject(owner), settings_(nullptr)
{
    if (settings)
        SetSettings(settings);
    setObjectName("dmEditModule");
    for (const TComponentDef& def : kComponents) {
        TComponent c{def.name, nullptr, nullptr, def.tag};
        if (def.create) {
            c.highlighter = def.create(this);
            c.object = c.highlighter;
            if (def.filter)
                c.highlighter->SetDefaultFilter(def.filter);
        } else if (std::string_view(def.name) == "SearchEngine") {
            searchEngine_ = new TTxEditSearch(this);
            c.object = searchEngine_;
        } else {
            // Any other row without a creator ends up here, so a further component that is not a
            // highlighter needs a branch of its own, or it would replace uriOpener_.
            uriOpener_ = new TTxURIOpener(this);
            c.object = uriOpener_;
        }
        c.object->setObjectName(QString::fromLatin1(def.name));
        components_.push_back(c);
    }
    // The casts here and below are unchecked and rely on kComponents binding each name to exactly
    // that class; change both together.
    syGeneral_ = static_cast<TTxGeneralSyntax*>(Highlighter("syGeneral"));
    syGeneral_->SetComments(TCommentStyles());
    syGeneral_->SetDetectPreprocessor(false);
    syGeneral_->SetIdentifierChars(GeneralIdentifierChars());
    static_cast<TTxSQLSyntax*>(Highlighter("sySQL"))->SetSQLDialect(sqlSybase);
    static_cast<TTxHP48Syntax*>(Highlighter("syHP48"))->SetBaseRange(TTxHP48Syntax::rsRpl);
    static_cast<TTxXMLSyntax*>(Highlighter("syXML"))->SetWantBracesParsed(false);
    syURI_ = static_cast<TTxURISyntax*>(Highlighter("syURI"));
    uriOpener_->SetURIHighlighter(syURI_);
    uriOpener_->SetCtrlActivatesLinks(false);
    BuildHighlighterList();
    dmEditModule = this;
}

// Only the module that the global still points at resets it and the kept-copy record; one that a
// later module has replaced leaves both alone. display_ holds plain pointers and is emptied before
// the QObject base is destroyed.
TdmEditModule::~TdmEditModule()
{
    if (dmEditModule == this) {
        dmEditModule = nullptr;
        TAtomicFile::SetKeptCopyRecord(std::string());
    }
    display_.clear();
}

// A file handed in wins. Otherwise the module's own file is opened at the first need and kept, so
// later calls return the same object and a run that does not ask opens none.
TIniFile* TdmEditModule::Settings()
{
    if (settings_)
        return settings_;
    if (!ownSettings_) {
        ownSettings_ = TkvIniFile::CreateBySetting(vy_settings::secSettings, "Userspecific", true);
        RecordKeptCopiesBeside(ownSettings_.get());
    }
    return ownSettings_.get();
}

// Only the pointer is kept, so the file must stay alive as long as the module may read it. Passing
// nullptr makes Settings() turn to the module's own file.
void TdmEditModule::SetSettings(TIniFile* settings)
{
    settings_ = settings;
    RecordKeptCopiesBeside(settings);
}

// Needs components_ filled: run earlier, it would give every entry a null highlighter.
void TdmEditModule::BuildHighlighterList()
{
    display_.clear();
    for (const TDisplayDef& def : kDisplay)
        display_.push_back({def.name, Highlighter(def.component)});
}

QObject* TdmEditModule::Components(int index) const
{
    if (index < 0 || index >= ComponentCount())
        return nullptr;
    return components_[static_cast<std::size_t>(index)].object;
}

QObject* TdmEditModule::FindComponent(const std::string& name) const
{
    for (const TComponent& c : components_)
        if (c.name == name)
            return c.object;
    return nullptr;
}

// For "SearchEngine" the row is found but the result is still nullptr, whereas FindComponent
// returns the engine itself.
TTxCustomHighlighter* TdmEditModule::Highlighter(const std::string& name) const
{
    for (const TComponent& c : components_)
        if (c.name == name)
            return c.highlighter;
    return nullptr;
}

// Compares addresses, so another instance of the same class is unknown here. For such a pointer,
// as for null, Tag gives 0, ComponentName an empty text and Enabled false.
const TdmEditModule::TComponent* TdmEditModule::ComponentOf(const TTxCustomHighlighter* highlighter) const
{
    if (!highlighter)
        return nullptr;
    for (const TComponent& c : components_)
        if (c.highlighter == highlighter)
            return &c;
    return nullptr;
}

int TdmEditModule::Tag(const TTxCustomHighlighter* highlighter) const
{
    const TComponent* c = ComponentOf(highlighter);
    return c ? c->tag : 0;
}

std::string TdmEditModule::ComponentName(const TTxCustomHighlighter* highlighter) const
{
    const TComponent* c = ComponentOf(highlighter);
    return c ? c->name : std::string();
}

bool TdmEditModule::Enabled(const TTxCustomHighlighter* highlighter)
{
    const TComponent* c = ComponentOf(highlighter);
    if (!c)
        return false;
    return vy_settings::ReadHighlighterFilter(*Settings(), c->name);
}

// The first row that both matches and is enabled wins. For "x.inc" syPascal is asked before syPhp;
// with syPascal disabled the loop goes on and later rows with that mask get their turn. The
// setting is read only after a match, which spares a read for each of the other rows.
TTxCustomHighlighter* TdmEditModule::HighlighterForFile(const std::string& fileName)
{
    for (const TComponent& c : components_) {
        if (!c.highlighter || !HighlighterMatchesFile(fileName, c.highlighter))
            continue;
        if (vy_settings::ReadHighlighterFilter(*Settings(), c.name))
            return c.highlighter;
    }
    // Returned without asking its own setting, so the caller gets a highlighter even when every
    // language is disabled.
    return syURI_;
}

int TdmEditModule::IndexOfHighlighter(const TTxCustomHighlighter* highlighter) const
{
    if (!highlighter)
        return -1;
    for (std::size_t i = 0; i < display_.size(); ++i)
        if (display_[i].highlighter == highlighter)
            return static_cast<int>(i);
    return -1;
}

TTxCustomHighlighter* TdmEditModule::Highlighters(int index) const
{
    if (index < 0 || index >= static_cast<int>(display_.size()))
        return nullptr;
    return display_[static_cast<std::size_t>(index)].highlighter;
}

std::string TdmEditModule::DisplayName(int index) const
{
    if (index < 0 || index >= static_cast<int>(display_.size()))
        return std::string();
    return display_[static_cast<std::size_t>(index)].name;
}

// Starts at 1, so the result is one more than the number of filters BuildFilter joins for the same
// argument: two filters give 3.
int TdmEditModule::FilterCount(bool enabledOnly)
{
    int count = 1;
    for (const TDisplayEntry& e : display_)
        if (!e.highlighter->DefaultFilter().empty() && (!enabledOnly || Enabled(e.highlighter)))
            ++count;
    return count;
}

// Each filter already has a bar between title and masks, so joining with bars yields titles and
// masks in turn, as in "Fortran Dateien (*.for)|*.for|Java Dateien (*.java)|*.java". Every filter
// is added with a bar in front, and the leading one is removed at the end.
void TdmEditModule::BuildFilter(bool enabledOnly, std::string& filter)
{
    filter.clear();
    for (const TDisplayEntry& e : display_) {
        const std::string f = e.highlighter->DefaultFilter();
        if (f.empty() || (enabledOnly && !Enabled(e.highlighter)))
            continue;
        filter += '|';
        filter += f;
    }
    if (!filter.empty() && filter[0] == '|')
        filter.erase(0, 1);
}

// Each name carries its display index because disabled entries leave gaps: with only entry 1
// disabled, entry 2 stands at position 1 of the list. Callers must go by the object, not by the
// position.
void TdmEditModule::GetHighlighterNames(TStrings& strings)
{
    strings.BeginUpdate();
    strings.Clear();
    for (std::size_t i = 0; i < display_.size(); ++i)
        if (Enabled(display_[i].highlighter))
            strings.AddObject(display_[i].name, DisplayIndexObject(static_cast<int>(i)));
    strings.EndUpdate();
}

void TdmEditModule::GetFilterNames(TStrings& strings)
{
    strings.BeginUpdate();
    strings.Clear();
    for (std::size_t i = 0; i < display_.size(); ++i) {
        if (!Enabled(display_[i].highlighter))
            continue;
        const std::string f = display_[i].highlighter->DefaultFilter();
        // Without a bar, find gives npos and the whole filter text serves as the name.
        const std::string name = f.substr(0, f.find('|'));
        if (!name.empty())
            strings.AddObject(name, DisplayIndexObject(static_cast<int>(i)));
    }
    strings.EndUpdate();
}

std::string TdmEditModule::SettingsFolder()
{
    // Settings kept for this run only have no folder, and their colours none either.
    const std::string& iniName = Settings()->FileName();
    if (iniName.empty())
        return std::string();
    QString folder = QFileInfo(QFile::decodeName(iniName.c_str())).absolutePath();
    // absolutePath ends in a slash only for the root folder, so the check avoids a doubled one:
    // "/home/u/a.ini" gives "/home/u/Filter".
    if (!folder.endsWith('/'))
        folder += '/';
    return QFile::encodeName(folder + "Filter").toStdString();
}

// Drops two characters whatever they are: "syCpp" gives "Cpp.syn" and "sysSML" gives "sSML.syn".
// syModelicaSS and syModelica share a display name but get separate files, because the component
// name counts.
std::string TdmEditModule::ColourFileName(const std::string& componentName)
{
    return (componentName.size() > 2 ? componentName.substr(2) : std::string()) + ".syn";
}

// A colour file that another user could have planted or changed is not read: the folder and
// each file must be the user's own, writable by no one else.
void TdmEditModule::LoadHighlighterSettings()
{
    const std::string folder = SettingsFolder();
    // A folder that does not exist is no error: nothing is reported and the highlighters keep the
    // colours they have.
    if (!QFileInfo(QFile::decodeName(folder.c_str())).isDir())
        return;
    auto refuse = [](const std::string& what, const TTrustResult& trust) {
        if (MainHost)
            MainHost->AddMessage(RefusedText(TTrustedUse::Colours, what, trust));
    };
    // A refused folder ends the whole load, while a refused file further down only skips its own
    // language. Without a MainHost the refusal holds but is not reported.
    if (const TTrustResult trust = FolderTrust(folder); trust.Refused()) {
        refuse(folder, trust);
        return;
    }
    for (const TDisplayEntry& e : display_) {
        // ComponentOf cannot give null here, since the pointers in display_ were taken from
        // components_.
        const std::string file = folder + "/" + ColourFileName(ComponentOf(e.highlighter)->name);
        if (const TTrustResult trust = FileTrust(file); trust.Refused())
            refuse(file, trust);
        else
            e.highlighter->LoadAttributesFromIni(file);
    }
}

bool TdmEditModule::SaveHighlighterSettings()
{
    const std::string folder = SettingsFolder();
    if (folder.empty())
        return true; // this run only, as the user was told at start
    const QString qFolder = QFile::decodeName(folder.c_str());
    QStringList failed;
    // Nothing is written into a folder or through a file that others may change.
    auto refused = [&](const std::string& name, const TTrustResult& trust) {
        // Besides answering, this adds the name and reason to failed, so a caller that gets true
        // only has to skip the item.
        if (!trust.Refused())
            return false;
        failed << QFile::decodeName(name.c_str()) + ": " + TrustProblemText(trust);
        return true;
    };
    // The folder is checked after mkpath, so one just created is examined as well. If either step
    // fails, no file is tried and the message names the folder alone.
    if (!QFileInfo(qFolder).isDir() && !QDir().mkpath(qFolder)) {
        failed << qFolder;
    } else if (!refused(folder, FolderTrust(folder))) {
        for (const TDisplayEntry& e : display_) {
            const std::string file = folder + "/" + ColourFileName(ComponentOf(e.highlighter)->name);
            if (refused(file, FileTrust(file)))
                continue;
            bool ok = false;
            // An exception counts like a false result, so trouble with one file does not keep the
            // colours of the languages after it from being written.
            try {
                ok = e.highlighter->SaveAttributesToIni(file);
            } catch (const std::exception&) {
                ok = false;
            }
            if (!ok)
                failed << QFile::decodeName(file.c_str());
        }
    }
    if (failed.isEmpty())
        return true;
    ShowMessageBox(QString(), QString::fromUtf8("Die Farbeinstellungen konnten nicht gespeichert werden:\n") +
                                  failed.join('\n'),
                   mkError, {bnOk});
    return false;
}
