// The HP48 highlighter; the range is the mode (RPL, M assembler, SASM field) and carries comments.
#include "highlighters/TxHighlighterHP48.h"
#include "editor/TxHighlighterHashEntries.h"
#include <cstring>

namespace {

using K = TTxHP48Syntax;

// Colours HP48 sources by letting range_ choose the scanner for the next token, while each scanner
// sets tokenKind_ and, where the mode changes, the next range_. RPL words open an M block (rsAsm)
// or a SASM block (rssasm1), and closing words inside the block lead back to rsRpl. A SASM line
// passes through label, opcode and comment fields as rssasm1, rssasm2 and rssasm3. Because range_
// outlives the line, blocks and open comments carry on to the next one. Words are looked up in
// hashed lists, of which the M and RPL ones can be replaced by the owner, the registry or Assign.
const char* const kFilter = "HP48 Files (*.s;*.sou;*.a;*.hp)|*.s;*.sou;*.a;*.hp";

const char* const kAsmWords =
    "!RPL ENDCODE { } GOTO GOSUB GOSBVL GOVLNG GOLONG SKIP SKIPYES -> SKUB SKUBL SKC SKNC SKELSE SKEC SKENC "
    "SKLSE GOTOL GOSUBL RTN RTNC RTNNC RTNSC RTNCC RTNSXM RTI";
// Stems that the constructor adds bare and with the digits 1 to 8, so UP yields UP, UP1 and so on
// to UP8: 6 * 9 = 54 words.
const char* const kAsmNumbered[] = {"UP", "EXIT", "UPC", "EXITC", "UPNC", "EXITNC"};

const char* const kRplWords =
    "CODEM ASSEMBLEM CODE ASSEMBLE IT ITE case :: ; ?SEMI ' #=case { } NAMELESS LOCAL LOCALNAME LABEL "
    "LOCALLABEL xNAME tNAMECOLA NULLNAME xROMID #0=ITE #<ITE #=ITE #>ITE 2'RCOLARPITE ANDITE COLAITE COLARPITE "
    "DUP#0=ITE EQITE RPITE SysITE UNxSYMRPITE UserITE snnSYMRPITE snsSYMRPITE ssnSYMRPITE sssSYMRPITE $_EXIT "
    "DA1OK?NOTIT DA2aOK?NOTIT DA2bOK?NOTIT DA3OK?NOTIT DO#EXIT DO$EXIT DO%EXIT DOHXSEXIT DUP#0=IT EQIT "
    "GCDHEULPEXIT GSPLIT NOT_IT POINTEXIT POLYARIT RPIT parleftIT parrightIT SEMI UNTIL LOOP NOT?SEMI #0=case "
    "#1=case #<>case #<case #=casedrop #=casedrpfls #>2case #>33case #>case %-1=case %0=case %1=case %2=case "
    "AEQ1stcase AEQopscase ANDNOTcase ANDcase C%-1=case C%0=case C%1=case C%2=case COLANOTcase COLAcase "
    "DUP#0=case EQUALNOTcase EQUALcase EQUALcasedrop EQUALcasedrp EQcase EQcaseDROP EQcasedrop EnvNGcase "
    "M-1stcasechs MEQ*case MEQ+case MEQ-case MEQ/case MEQ1stcase MEQCHScase MEQFCNcase MEQINVcase MEQSQcase "
    "MEQ^case MEQopscase Mid1stcase NOTBAKcase NOTLIBcase NOTLISTcase NOTMATRIXcase NOTROMPcase NOTSECOcase "
    "NOTTYPEcase NOTcase NOTcase2DROP NOTcase2drop NOTcaseDROP NOTcaseFALSE NOTcaseTRUE NOTcasedrop "
    "NULLargcase NcaseSIZEERR NcaseTYPEERR NoEdit?case ORcase OVER#=case REALcase REQcase REQcasedrop Z-1=case "
    "Z0=case Z1=case accNBAKcase accNLIBcase case2DROP case2drop case2drpfls caseDEADKEY caseDROP caseDoBadKey "
    "caseDrpBadKy caseERRJMP caseFALSE caseSIZEERR caseTRUE casedrop casedrpfls casedrptru caseout cxcasecheck "
    "dARRYcase dIDNTNcase dLISTcase dMATRIXcase dREALNcase dREALcase dZINTNcase delimcase estcase idntcase "
    "idntlamcase j#-1=case j#0=case j#1=case j%-1=case j%0=case j%1=case jEQcase jZ-1=case jZ0=case jZ1=case "
    "namelscase need'case negrealcase ngsizecase nonopcase nonrmcase num#-1=case num#0=case num#1=case "
    "num-1=case num0=case num0case num1=case num2=case numb1stcase rebuildcase tok=casedrop wildcase zerdercase";

const char* const kSasmWords =
    "LOOP RTNSXM RTN RTNSC RTNCC SETDEC SETHEX RSTK=C C=RSTK CLRST C=ST ST=C CSTEX RTI R0=A R1=A R2=A R3=A R4=A "
    "R0=C R1=C R2=C R3=C R4=C A=R0 A=R1 A=R2 A=R3 A=R4 C=R0 C=R1 C=R2 C=R3 C=R4 AR0EX AR1EX AR2EX AR3EX AR4EX "
    "CR0EX CR1EX CR2EX CR3EX CR4EX D0=A D0=C D1=A D1=C AD0EX AD1EX CD0EX CD1EX D0=AS D1=AS D0=CS D1=CD CD1XS "
    "CD0XS AD1XS AD0XS RTNC RTNNC OUT=CS OUT=C A=IN C=IN SHUTDN INTON C=ID CONFIG UNCNFG RSI PC=(A) PC=(C) "
    "INTOFF C+P+1 RESET SREQ? ASLC BSLC CSLC DSLC ASRC BSRC CSRC DSRC ASRB BSRB CSRB DSRB PC=A PC=C A=PC C=PC "
    "APCEX CPCEX XM=0 SB=0 SR=0 MP=0 CLRHST ?XM=0 ?SR=0 ?MP=0 ?SB=0 RTNYES SKIPYES{ { } UP EXIT EXITNC EXITC "
    "UPC UPNC }SKELSE{ SKC{ SKNC{ SKUB{ SKUBL{ SKIPC{ SKIPNC{ EXIT2 EXIT3 UP2 UP3 }SKLSE{ }SKEC{ }SKENC{";

void AddWords(TSpeedStringList& list, const char* words)
{
    // Bytes 33 to 255 all count as word characters, matching WordEnd, so entries such as "#0=case"
    // or "{" stay whole.
    ForEachKeyword(0, words, CharRange(33, 255), [&list](const std::string& w, int) { list.Add(w); });
}

bool Is(const char* p, int len, const char* word)
{
    // Comparing the lengths first keeps memcmp inside both strings and stops CODE from matching
    // CODEM.
    return static_cast<std::size_t>(len) == std::strlen(word) && std::memcmp(p, word, static_cast<std::size_t>(len)) == 0;
}

}  // namespace

// ---------------------------------------------------------------------------------------------

int TSpeedStringList::Bucket(const char* p, int len)
{
    // CRC-16/KERMIT (reflected polynomial $8408, start 0), four bits at a time.
    static const unsigned short kNibble[16] = {0x0000, 0x1081, 0x2102, 0x3183, 0x4204, 0x5285, 0x6306, 0x7387,
                                               0x8408, 0x9489, 0xA50A, 0xB58B, 0xC60C, 0xD68D, 0xE70E, 0xF78F};
    unsigned crc = 0;
    for (int i = 0; i < len; ++i) {
        const unsigned b = static_cast<unsigned char>(p[i]);
        crc = (crc >> 4) ^ kNibble[(crc ^ b) & 0xF];
        crc = (crc >> 4) ^ kNibble[(crc ^ (b >> 4)) & 0xF];
    }
    // The result lies in 1..127, so slot 0 of the 128 stays empty. "A" has the CRC 0x538D = 21389;
    // 21389 % 127 is 53, which gives bucket 54. An empty word leaves the CRC at 0 and goes to
    // bucket 1.
    return static_cast<int>(crc % 127) + 1;
}

void TSpeedStringList::Add(const std::string& word)
{
    buckets_[static_cast<std::size_t>(Bucket(word.data(), static_cast<int>(word.size())))].push_back(word);
}

bool TSpeedStringList::Contains(const char* p, int len) const
{
    for (const std::string& w : buckets_[static_cast<std::size_t>(Bucket(p, len))])
        if (static_cast<int>(w.size()) == len && w.compare(0, w.size(), p, static_cast<std::size_t>(len)) == 0)
            return true;
    return false;
}

void TSpeedStringList::Clear()
{
    // Swapping with an empty vector also frees the storage, which clear() would keep.
    for (auto& b : buckets_)
        std::vector<std::string>().swap(b);
}

void TSpeedStringList::LoadFromText(const std::string& text)
{
    Clear();
    std::size_t i = 0;
    while (i < text.size()) {
        const std::size_t end = text.find_first_of("\r\n", i);
        const std::size_t stop = end == std::string::npos ? text.size() : end;
        // A blank line is added as an empty word, but a break at the very end of the text adds
        // nothing: "A\r\nB\r\n" gives just A and B.
        Add(text.substr(i, stop - i));
        i = stop;
        if (i < text.size() && text[i] == '\r')
            ++i;
        // Takes the LF of a CR LF pair as part of the same break, or a lone LF. In "\n\r" the two
        // count as separate breaks with an empty word between them.
        if (i < text.size() && text[i] == '\n' && (i == stop || text[i - 1] == '\r'))
            ++i;
    }
}

std::string TSpeedStringList::Text() const
{
    std::string out;
    // The order is by bucket, not by insertion. Reloading the text puts the words back into the
    // same buckets, provided none of them contains a line break.
    for (const auto& b : buckets_)
        for (const std::string& w : b)
            out += w + "\r\n";
    return out;
}

// ---------------------------------------------------------------------------------------------

TTxHP48Syntax::TTxHP48Syntax(QObject* owner)
    : TTxFamilyHighlighter(owner, TTxLanguageInfo{"HP48", kFilter, tkLineEnd, rsRpl, 0, false, true})
{
    // The order must follow THP48TokenKind, because i serves both as the attribute index and as
    // the token kind passed to MapKind.
    static const char* const kNames[kAttributeCount] = {"Null", "Asm Key", "Asm", "Asm Comment", "SASM Key",
                                                        "SASM", "SASM Comment", "Rpl Key", "Rpl", "Rpl Comment"};
    for (int i = 0; i < kAttributeCount; ++i) {
        TTxHighlighterAttributes* a = AddAttribute(kNames[i], clNone, {}, clNone, false);
        a->OnChange = [this](TObject* sender) { AttributeChanged(sender); };
        a->SnapshotDefaults();
        attrs_[static_cast<std::size_t>(i)] = a;
        MapKind(i, a);
    }
    FinishConstruction();
    AddWords(asmWords_, kAsmWords);
    for (const char* name : kAsmNumbered) {
        asmWords_.Add(name);
        for (char d = '1'; d <= '8'; ++d)
            asmWords_.Add(std::string(name) + d);
    }
    AddWords(rplWords_, kRplWords);
    AddWords(sasmWords_, kSasmWords);
    range_ = baseRange_;
}

TTxHighlighterAttributes* TTxHP48Syntax::AttributeByIndex(int index) const
{
    // An index out of range gives null, which SetAttri relies on to ignore a bad kind.
    return index >= 0 && index < kAttributeCount ? attrs_[static_cast<std::size_t>(index)] : nullptr;
}

void TTxHP48Syntax::SetAttri(int kind, const TTxHighlighterAttributes& value)
{
    if (TTxHighlighterAttributes* a = AttributeByIndex(kind))
        a->CopyColorsAndStyle(value);
}

void TTxHP48Syntax::Assign(const TObject* source)
{
    auto* src = dynamic_cast<const TTxHP48Syntax*>(source);
    if (!src) {
        TTxFamilyHighlighter::Assign(source);
        return;
    }
    // For a source of the same class the base Assign is not called; colours and styles are copied
    // into the existing attribute objects, so pointers already handed out stay valid.
    for (int i = 0; i < kAttributeCount; ++i)
        attrs_[static_cast<std::size_t>(i)]->CopyColorsAndStyle(*src->attrs_[static_cast<std::size_t>(i)]);
    // Text() builds a separate string before LoadFromText clears the list, so assigning an object
    // to itself keeps its words. sasmWords_ needs no copy, as it is filled only in the
    // constructor.
    asmWords_.LoadFromText(src->asmWords_.Text());
    rplWords_.LoadFromText(src->rplWords_.Text());
}

bool TTxHP48Syntax::ReadFromRegistry(TTxRegistryRoot root, const std::string& keyPath)
{
    TTxRegistry reg(root);
    if (!reg.OpenKeyReadOnly(keyPath))
        return false;
    // A missing value leaves the current list as it is; a present one replaces the whole list.
    // Both lists are already replaced if the base class then reports failure.
    if (reg.ValueExists("AsmKeyWordList"))
        asmWords_.LoadFromText(reg.ReadString("AsmKeyWordList"));
    if (reg.ValueExists("RplKeyWordList"))
        rplWords_.LoadFromText(reg.ReadString("RplKeyWordList"));
    return TTxFamilyHighlighter::ReadFromRegistry(root, keyPath);
}

bool TTxHP48Syntax::WriteToRegistry(TTxRegistryRoot root, const std::string& keyPath)
{
    TTxRegistry reg(root);
    if (!reg.OpenKey(keyPath, true))
        return false;
    reg.WriteString("AsmKeyWordList", asmWords_.Text());
    reg.WriteString("RplKeyWordList", rplWords_.Text());
    return TTxFamilyHighlighter::WriteToRegistry(root, keyPath);
}

int TTxHP48Syntax::WordEnd(int from) const
{
    // Returns from itself when it stands on a blank or the end, so callers can get an empty word.
    while (line_.At(from) > 32)
        ++from;
    return from;
}

void TTxHP48Syntax::SkipFieldBlanks()
{
    // '\n' is left in place for the comment field, which consumes it and returns to the label
    // field.
    for (unsigned char c = Cur(); c != 0 && c < 33 && c != '\n'; c = Cur())
        ++pos_;
}

void TTxHP48Syntax::ScanWord()
{
    const int end = WordEnd(pos_);
    const char* w = Here();
    const int len = end - pos_;
    pos_ = end;
    if (range_ == rsAsm) {
        // The closing words are tested only after a hit, so a replaced M list must still hold !RPL
        // and ENDCODE or the block cannot be left through them.
        if (asmWords_.Contains(w, len)) {
            tokenKind_ = tkAsmKey;
            if (Is(w, len, "!RPL") || Is(w, len, "ENDCODE"))
                range_ = rsRpl;
        } else {
            // An unlisted word starting with '*' is coloured as a key, other unlisted words as
            // text.
            tokenKind_ = w[0] == '*' ? tkAsmKey : tkAsmText;
        }
    } else if (!rplWords_.Contains(w, len)) {
        // This test comes first, so CODEM, ASSEMBLEM, CODE and ASSEMBLE open their blocks only
        // while they are in the RPL list.
        tokenKind_ = tkRplText;
    } else if (Is(w, len, "CODEM") || Is(w, len, "ASSEMBLEM")) {
        tokenKind_ = tkAsmKey;
        range_ = rsAsm;
    } else if (Is(w, len, "CODE") || Is(w, len, "ASSEMBLE")) {
        tokenKind_ = tkSAsmKey;
        // The rest of the line after CODE is already read as SASM, beginning with the label field.
        range_ = rssasm1;
    } else {
        tokenKind_ = tkRplKey;
    }
}

void TTxHP48Syntax::ScanBytes()
{
    const bool asmMode = range_ == rsAsm;
    const unsigned char c = Cur();
    if (c <= 32) {
        while (Cur() >= 1 && Cur() <= 32)
            ++pos_;
        tokenKind_ = asmMode ? tkAsmText : range_ == rsRpl ? tkRplText : tkLineEnd;
    } else if (asmMode && (c == '(' || c == '/') && Peek(1) == '*' && BlankAt(pos_ - 1) && EndOrBlankAt(pos_ + 2)) {
        // The opener needs a blank or the line start before it and a blank or the end after it;
        // "(*x" is an ordinary word. The opener is a token by itself, and the range records which
        // closer to look for.
        pos_ += 2;
        tokenKind_ = tkAsmComment;
        range_ = c == '(' ? rsComAsm1 : rsComAsm2;
    } else if (asmMode && (c == '%' || (c == '/' && Peek(1) == '/'))) {
        // No blank is required after these, but they must begin a token: in "A%b" the '%' is
        // swallowed by the word.
        TakeToLineEnd(tkAsmComment);
    } else if (!asmMode && c == '(' && BlankAt(pos_ - 1) && EndOrBlankAt(pos_ + 1)) {
        // "(x" fails the blank test and is read as a word.
        ++pos_;
        tokenKind_ = tkRplComment;
        range_ = rsComRpl;
    } else if (!asmMode && c == '*' && pos_ == 0) {
        // Only the first column counts; further on, '*' begins a word.
        TakeToLineEnd(tkRplComment);
    } else {
        ScanWord();
    }
}

void TTxHP48Syntax::ScanAsmCommentBody(char close)
{
    tokenKind_ = tkAsmComment;
    int markFrom = RunMarkFrom(kResumeInRange);
    for (; Cur() != 0; ++pos_) {
        if (pos_ >= markFrom) [[unlikely]]
            MarkInRun(kResumeInRange, markFrom);
        // The closer must stand free, like the opener: in "(* a*) b *)" the first "*)" follows a
        // letter and is passed over, and the second one ends the comment.
        if (Cur() == '*' && Peek(1) == static_cast<unsigned char>(close) && BlankAt(pos_ - 1) && EndOrBlankAt(pos_ + 2)) {
            pos_ += 2;
            range_ = rsAsm;
            return;
        }
    }
    // Reached when no closer was found; range_ is unchanged, so the next line continues the
    // comment.
    NoteRunEnd(kResumeInRange);
}

void TTxHP48Syntax::ScanSasmLabel()
{
    tokenKind_ = tkSAsmKey;
    if (Cur() == '*') {
        // An empty token that hands the line to the comment field.
        tokenKind_ = tkSAsmComment;
        // The next Scan call reads the whole line as a comment. The empty token is not mistaken
        // for the line end, because its kind is not tkLineEnd.
        range_ = rssasm3;
        return;
    }
    const int end = WordEnd(pos_);
    // With a blank in the first column the word is empty, matches neither name, and the token
    // consists of the blanks before the opcode.
    const bool leaves = Is(Here(), end - pos_, "RPL") || Is(Here(), end - pos_, "ENDCODE");
    pos_ = end;
    if (leaves) {
        range_ = rsRpl;
        return;
    }
    SkipFieldBlanks();
    // At the end of the line the comment field will not run to reset the range, so the label field
    // is set here for the next line.
    range_ = Cur() == 0 ? rssasm1 : rssasm2;
}

void TTxHP48Syntax::ScanSasmOpcode()
{
    tokenKind_ = tkSAsmText;
    SkipFieldBlanks();
    // Text that starts at offset 30 or later, counted from 0, is a comment even where no opcode
    // came before it.
    if (pos_ >= 30) {
        range_ = rssasm3;
        return;
    }
    const int end = WordEnd(pos_);
    const char* w = Here();
    const int len = end - pos_;
    pos_ = end;
    if (Is(w, len, "ENDCODE") || Is(w, len, "RPL")) {
        tokenKind_ = tkSAsmKey;
        range_ = rsRpl;
        return;
    }
    // Listed words stand without an operand; for others the next word is taken as the operand.
    // "GOTO there note" becomes one token up to "note", which is the comment, while "RTN note"
    // stops right after RTN.
    if (!sasmWords_.Contains(w, len)) {
        SkipFieldBlanks();
        pos_ = WordEnd(pos_);
        SkipFieldBlanks();
    }
    range_ = Cur() == 0 ? rssasm1 : rssasm3;
}

void TTxHP48Syntax::Scan()
{
    // The first NUL ends the line, so no scanner meets an empty word there.
    if (Cur() == 0) {
        // Handled before the range is looked at, so range_ passes unchanged to the next line. The
        // flag stays set until ResetLineState clears it.
        atLineEnd_ = true;
        tokenKind_ = tkLineEnd;
        return;
    }
    switch (range_) {
    case rsComRpl:
        tokenKind_ = tkRplComment;
        // Without a ')' on this line the range stays rsComRpl and the next line goes on as
        // comment.
        if (SkipPast(")", range_))
            range_ = rsRpl;
        break;
    case rssasm1:
        ScanSasmLabel();
        break;
    case rssasm2:
        ScanSasmOpcode();
        break;
    case rssasm3: {
        tokenKind_ = tkSAsmComment;
        int markFrom = RunMarkFrom(kResumeInRange);
        for (; Cur() != 0 && Cur() != '\n'; ++pos_)
            if (pos_ >= markFrom) [[unlikely]]
                MarkInRun(kResumeInRange, markFrom);
        NoteRunEnd(kResumeInRange);
        // The '\n' joins the comment token, so the label field starts cleanly on the character
        // after it.
        if (Cur() == '\n')
            ++pos_;
        range_ = rssasm1;
        break;
    }
    case rsComAsm1:
    case rsComAsm2:
        ScanAsmCommentBody(range_ == rsComAsm1 ? ')' : '/');
        break;
    default:
        ScanBytes();
        break;
    }
}
