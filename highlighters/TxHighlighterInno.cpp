// The Inno Setup highlighter; words sit in a hash-entry list keyed by a base-7 hash.
#include "highlighters/TxHighlighterInno.h"
#include "editor/TxEditStrConst.h"
#include "platform/CodePage.h"

namespace {

using K = TTxInnoSyntax;

// Colours Inno Setup scripts, one token per Scan call, without carrying anything over a line end.
// The constructor fills keywords_ with setup keys, parameters and the one word that can be either.
// ScanWord looks words up there through KeywordKind, which hashes with the same function as the
// constructor. Braces and semicolons have scanners of their own, because their meaning depends on
// nesting and on what stands before them on the line.
const char* const kFilter = "Inno Setup Scripts (*.iss)|*.iss";

// Separated by commas without blanks; each literal but the last ends in a comma, or two names
// would join. "string" is in neither list, as the constructor adds it with a kind of its own.
const char* const kKeys =
    "AdminPrivilegesRequired,AllowNoIcons,AllowRootDirectory,AllowUNCPath,AlwaysCreateUninstallIcon,"
    "AlwaysRestart,AlwaysShowComponentsList,AlwaysShowDirOnReadyPage,AlwaysShowGroupOnReadyPage,"
    "AlwaysUsePersonalGroup,AppCopyright,AppId,AppMutex,AppName,AppPublisher,AppPublisherURL,AppSupportURL,"
    "AppUpdatesURL,AppVerName,AppVersion,Attribs,BackColor,BackColor2,BackColorDirection,BackSolid,Bits,"
    "ChangesAssociations,Check,CodeFile,Comment,Components,Compression,CompressLevel,CopyMode,CreateAppDir,"
    "CreateUninstallRegKey,DefaultDirName,DefaultGroupName,Description,DestDir,DestName,DirExistsWarning,"
    "DisableAppendDir,DisableDirExistsWarning,DisableDirPage,DisableFinishedPage,DisableProgramGroupPage,"
    "DisableReadyMemo,DisableReadyPage,DisableStartupPrompt,DiskClusterSize,DiskSize,DiskSpaceMBLabel,"
    "DiskSpanning,DontMergeDuplicateFiles,EnableDirDoesntExistWarning,ExtraDiskSpaceRequired,Filename,Flags,"
    "FlatComponentsList,FontInstall,GroupDescription,HotKey,IconFilename,IconIndex,InfoAfterFile,"
    "InfoBeforeFile,InstallMode,InternalCompressLevel,Key,LicenseFile,MessagesFile,MinVersion,Name,"
    "OnlyBelowVersion,OutputBaseFilename,OutputDir,OverwriteUninstRegEntries,Parameters,Password,ReserveBytes,"
    "Root,RunOnceId,Section,ShowComponentSizes,Source,SourceDir,StatusMsg,Subkey,Tasks,Type,Types,"
    "UninstallDisplayIcon,UninstallDisplayName,UninstallFilesDir,UninstallIconName,UninstallLogMode,"
    "UninstallStyle,Uninstallable,UpdateUninstallLogAppName,UsePreviousAppDir,UsePreviousGroup,"
    "UsePreviousTasks,UsePreviousSetupType,UseSetupLdr,ValueData,ValueName,ValueType,WindowResizable,"
    "WindowShowCaption,WindowStartMaximized,WindowVisible,WizardImageBackColor,WizardImageFile,"
    "WizardSmallImageFile,WizardStyle,WorkingDir";

const char* const kParameters =
    "HKCC,HKCR,HKCU,HKLM,HKU,alwaysoverwrite,alwaysskipifsameorolder,append,binary,classic,closeonexit,"
    "comparetimestampalso,confirmoverwrite,createkeyifdoesntexist,createonlyiffileexists,"
    "createvalueifdoesntexist,deleteafterinstall,deletekey,deletevalue,dirifempty,dontcloseonexit,"
    "dontcreatekey,disablenouninstallwarning,dword,exclusive,expandsz,external,files,filesandordirs,fixed,"
    "fontisnttruetype,iscustom,isreadme,modern,multisz,new,noerror,none,normal,nowait,onlyifdestfileexists,"
    "onlyifdoesntexist,overwrite,overwritereadonly,postinstall,preservestringtype,regserver,regtypelib,restart,"
    "restartreplace,runmaximized,runminimized,sharedfile,shellexec,showcheckbox,skipifnotsilent,skipifsilent,"
    "silent,skipifdoesntexist,skipifsourcedoesntexist,unchecked,uninsalwaysuninstall,uninsclearvalue,"
    "uninsdeleteentry,uninsdeletekey,uninsdeletekeyifempty,uninsdeletesection,uninsdeletesectionifempty,"
    "uninsdeletevalue,uninsneveruninstall,useapppaths,verysilent,waituntilidle";

// "_" 1, letters 2..27 in either case, everything else (digits too) 0.
const TTxCharValues& InnoValues()
{
    static const TTxCharValues table = [] {
        TTxCharValues t{};
        for (int c = 'A'; c <= 'Z'; ++c) {
            t[static_cast<std::size_t>(c)] = c - 'A' + 2;
            t[static_cast<std::size_t>(c + 32)] = c - 'A' + 2;
        }
        t['_'] = 1;
        return t;
    }();
    return table;
}

// Used both to store words and to find them, so that the two land in the same bucket. The mask
// 0x1FF keeps the result within 0 to 511, and len receives the length of the word at p.
unsigned InnoHash(const char* p, int& len)
{
    return HashTimesSeven(p, StdWordChars(), InnoValues(), 0x1FF, len);
}

// Equal values: letters regardless of case, and any digit for any digit.
bool SameValues(const std::string& word, const char* p, int len)
{
    const TTxCharValues& v = InnoValues();
    for (int i = 0; i < len; ++i)
        if (v[static_cast<unsigned char>(word[static_cast<std::size_t>(i)])] != v[static_cast<unsigned char>(p[i])])
            return false;
    return true;
}

}  // namespace

TTxInnoSyntax::TTxInnoSyntax(QObject* owner)
    : TTxFamilyHighlighter(owner, TTxLanguageInfo{"Inno Setup Script", kFilter, tkLineEnd})
{
    // The row atInvalid lists no token kinds, and tkUnknown is drawn like an identifier.
    AddAttributes({
        {atComment, STxAttrComment, {tkComment}, siComment, 0x808080, {fsItalic}},
        {atIdentifier, STxAttrIdentifier, {tkIdentifier, tkUnknown}, siIdentifier},
        {atInvalid, "Illegal Char"},
        {atKey, STxAttrReservedWord, {tkKeyword}, siKeyword, 0x800000, {fsBold}},
        {atNumber, STxAttrNumber, {tkNumber}, siNone, 0x000080},
        {atSpace, STxAttrSpace, {tkSpace}, siWhitespace},
        {atString, STxAttrString, {tkString}, siString, 0xFF0000},
        {atConstant, "Directive", {tkConstant}, siNone, 0x808000, {fsBold, fsItalic}},
        {atSymbol, STxAttrSymbol, {tkSymbol}, siSymbol},
        {atParameter, "Preprocessor", {tkParameter}, siNone, 0x008080, {fsBold}},
        {atSection, "Section", {tkSection}, siNone, 0x0000FF, {fsBold}},
    });
    // This kind gets no attribute because it doesn't leave ScanWord, which turns it into tkKeyword
    // or tkParameter.
    MapKind(tkKeyOrParameter, nullptr);
    FinishConstruction();
    const auto add = [this](const std::string& word, int kind) {
        int len = 0;
        const unsigned h = InnoHash(word.c_str(), len);
        keywords_.AddToBucket(static_cast<int>(h), new TTxHashEntry(word, kind));
    };
    ForEachKeyword(tkKeyword, kKeys, IdentifierCharSet(), add);
    ForEachKeyword(tkParameter, kParameters, IdentifierCharSet(), add);
    // "string" can be a parameter, as in "ValueType: string", or a name before a colon, so the
    // choice waits until ScanWord sees what follows.
    ForEachKeyword(tkKeyOrParameter, "string", IdentifierCharSet(), add);
}

// Sets len even when no entry matches, since ScanWord moves the cursor by it for identifiers as
// well.
int TTxInnoSyntax::KeywordKind(int& len) const
{
    const unsigned h = InnoHash(Here(), len);
    for (const TTxHashEntry* e = keywords_.BucketAt(static_cast<int>(h)); e; e = e->Next) {
        // Relies on each bucket being sorted by length, shortest first: after the first longer
        // entry no match can follow. An unsorted bucket would hide words.
        if (e->KeyLen > len)
            break;
        if (e->KeyLen == len && SameValues(e->Keyword, Here(), len))
            return e->Kind;
    }
    return tkIdentifier;
}

void TTxInnoSyntax::ScanWord()
{
    int len = 0;
    tokenKind_ = KeywordKind(len);
    pos_ += len;
    if (tokenKind_ == tkKeyOrParameter) {
        // Looks ahead with an index of its own, so the blanks and the ':' remain to be scanned as
        // separate tokens.
        int i = pos_;
        while (line_.At(i) == ' ' || line_.At(i) == '\t')
            ++i;
        tokenKind_ = line_.At(i) == ':' ? tkKeyword : tkParameter;
    }
}

// Reads a constant in braces with nested ones inside: "{reg:{app}}" goes to depth 1, 2, 1 and 0
// and is one token. A "{{" at the start is an escaped brace and gets just its two bytes.
void TTxInnoSyntax::ScanBrace()
{
    if (Peek(1) == '{') {
        pos_ += 2;
        tokenKind_ = tkUnknown;
        return;
    }
    tokenKind_ = tkConstant;
    int depth = 1;
    // Position of the last brace that raised the depth; a '{' directly behind it is the second
    // half of "{{".
    int lastRaise = pos_;
    // The depth is tested after the step, so the closing '}' is part of the token. Double-byte
    // characters are stepped over whole, because in some code pages a trail byte has the value of
    // a brace.
    for (++pos_; depth > 0;) {
        const unsigned char c = Cur();
        if (c == 0 || c == '\r' || c == '\n')
            return;  // unclosed; nothing carries to the next line
        if (c == '{') {
            if (pos_ == lastRaise + 1) {
                // Takes back the raise made by the first of the pair. The depth was at least 2 by
                // then, so this can't end the token.
                --depth;  // "{{" stands for one brace
            } else {
                ++depth;
                lastRaise = pos_;
            }
        } else if (c == '}') {
            --depth;
        }
        // A lead byte takes its trail byte along, unless the line ends after it.
        pos_ += IsLeadByte(c) && Peek(1) != 0 ? 2 : 1;
    }
}

// A ';' opens a comment if nothing but blanks and control bytes stand before it on the line. After
// other text, as between two parameters, it is a single tkUnknown byte.
void TTxInnoSyntax::ScanSemicolon()
{
    for (int i = 0; i < pos_; ++i)
        if (line_.At(i) > 32) {
            ++pos_;
            tokenKind_ = tkUnknown;
            return;
        }
    SkipToLineBreak();
    tokenKind_ = tkComment;
}

void TTxInnoSyntax::Scan()
{
    // Disposes of 0, line breaks and blanks, so the branches below start on a visible byte.
    if (ScanLineEndOrBlanks(tkSpace))
        return;
    const unsigned char c = Cur();
    if (c == '"') {
        // Two quotes stand for one; a CR or LF ends the token before it.
        for (++pos_; Cur() != 0 && Cur() != '\r' && Cur() != '\n';) {
            const unsigned char d = Cur();
            ++pos_;
            if (d == '"') {
                // In "a""b" the second quote finds another behind it and both are passed, so the
                // five characters and outer quotes' span stays one string; a quote followed by
                // anything else closes it.
                if (Cur() != '"')
                    break;
                ++pos_;
            }
        }
        tokenKind_ = tkString;
    } else if (c == '#' || c == '(' || c == ')' || c == ',' || c == ':') {
        ++pos_;
        tokenKind_ = tkSymbol;
    } else if (IsAsciiDigit(c)) {
        SkipWhile(CharRange('0', '9'));
        tokenKind_ = tkNumber;
    } else if (c == ';') {
        ScanSemicolon();
    } else if (c == '=') {
        // The value of a setup line is one string token from the '=' on: "AppName=My Program"
        // gives a keyword and "=My Program". A ';' ends it and is included.
        while (Cur() != 0 && Cur() != '\r' && Cur() != '\n' && Cur() != ';')
            ++pos_;
        if (Cur() == ';')
            ++pos_;
        tokenKind_ = tkString;
    } else if (IsAsciiLetter(c) || c == '_') {
        // Digits were tested earlier, so a word can hold them but not start with one.
        ScanWord();
    } else if (c == '[') {
        // A section header counts at column 0 only; elsewhere the '[' is a single unknown byte.
        if (pos_ == 0) {
            SkipToLineBreak();
            // Shortens the token to the first ']', so text after the header is scanned separately;
            // with no ']' the header takes the whole line.
            for (int i = tokenStart_; i < pos_; ++i)
                if (line_.At(i) == ']') {
                    pos_ = i + 1;
                    break;
                }
            tokenKind_ = tkSection;
        } else {
            ++pos_;
            tokenKind_ = tkUnknown;
        }
    } else if (c == '{') {
        ScanBrace();
    } else {
        SkipUnknown();
        tokenKind_ = tkUnknown;
    }
}
