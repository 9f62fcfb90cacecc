// The x86 assembler highlighter; mnemonics sit in a hash-entry list keyed by a base-7 hash.
#include "highlighters/TxHighlighterAsm.h"
#include "editor/TxEditStrConst.h"

namespace {

const char* const kFilter = "x86 Assembly Files (*.asm)|*.asm";

// Letters 1..26 in either case, digits 27..36, everything else 0.
const TTxCharValues& AsmValues()
{
    // The lambda runs once, on first use. Digits get values of their own here, '0' giving 27 and
    // '9' giving 36, so that fld and fld1 or two names differing in one digit have different
    // values.
    static const TTxCharValues table = [] {
        TTxCharValues t = FoldedCharValues();
        t['_'] = 0;
        for (int c = '0'; c <= '9'; ++c)
            t[static_cast<std::size_t>(c)] = c - '0' + 27;
        return t;
    }();
    return table;
}

// Both the listed mnemonics and the words in the text are hashed here; changing the values,
// character set or mask for one side alone would make lookups miss. len receives the word's
// length, which Scan uses to move on.
unsigned AsmHash(const char* p, int& len)
{
    return HashTimesSeven(p, StdWordChars(), AsmValues(), 0x3FF, len);
}

const TTxCharSet& NumberChars()
{
    // Everything that may follow the first digit of a number, so 0FFh and 255 are each one run.
    // The run is not checked for sense: 1.2h is taken as well.
    static const TTxCharSet set = CharRange('0', '9') | CharRange('A', 'F') | CharRange('a', 'f') | CharSetOf(".Hh");
    return set;
}

const TTxOperatorTable& Symbols()
{
    // The comma and the square brackets are not listed, so they drop to the last branch of Scan
    // and are shown as identifiers.
    static const TTxOperatorTable table{
        "&", "(", ")", "*", "+", "-", ".", ":", "=", "^", "{", "}", "/", "<", "<=", "<>", ">", ">=",
    };
    return table;
}

// The pieces join into one string, so each line but the last must end in a comma; without it two
// neighbours such as cmp and cmps would fuse into one word.
const char* const kMnemonics =
    "aaa,aad,aam,adc,add,and,arpl,bound,bsf,bsr,bswap,bt,btc,btr,bts,call,cbw,cdq,clc,cld,cli,clts,cmc,cmp,"
    "cmps,cmpsb,cmpsd,cmpsw,cmpxchg,cwd,cwde,daa,das,dec,div,emms,enter,f2xm1,fabs,fadd,faddp,fbld,fbstp,fchs,"
    "fclex,fcmovb,fcmovbe,fcmove,fcmovnb,fcmovnbe,fcmovne,fcmovnu,fcmovu,fcom,fcomi,fcomip,fcomp,fcompp,fcos,"
    "fdecstp,fdiv,fdivp,fdivr,fdivrp,femms,ffree,fiadd,ficom,ficomp,fidiv,fidivr,fild,fimul,fincstp,finit,fist,"
    "fistp,fisub,fisubr,fld,fld1,fldcw,fldenv,fldl2e,fldl2t,fldlg2,fldln2,fldpi,fldz,fmul,fmulp,fnclex,fninit,"
    "fnop,fnsave,fnstcw,fnstenv,fnstsw,fpatan,fprem1,fptan,frndint,frstor,fsave,fscale,fsin,fsincos,fsqrt,fst,"
    "fstcw,fstenv,fstp,fstsw,fsub,fsubp,fsubr,fsubrp,ftst,fucom,fucomi,fucomip,fucomp,fucompp,fwait,fxch,"
    "fxtract,fyl2xp1,hlt,idiv,imul,in,inc,ins,insb,insd,insw,int,into,invd,invlpg,iret,iretd,iretw,ja,jae,jb,"
    "jbe,jc,jcxz,je,jecxz,jg,jge,jl,jle,jmp,jna,jnae,jnb,jnbe,jnc,jne,jng,jnge,jnl,jnle,jno,jnp,jns,jnz,jo,jp,"
    "jpe,jpo,js,jz,lahf,lar,lds,lea,leave,les,lfs,lgdt,lgs,lidt,lldt,lmsw,lock,lods,lodsb,lodsd,lodsw,loop,"
    "loope,loopne,loopnz,loopz,lsl,lss,ltr,mov,movd,movq,movs,movsb,movsd,movsw,movsx,movzx,mul,neg,nop,not,or,"
    "out,outs,outsb,outsd,outsw,packssdw,packsswb,packuswb,paddb,paddd,paddsb,paddsw,paddusb,paddusw,paddw,"
    "pand,pandn,pavgusb,pcmpeqb,pcmpeqd,pcmpeqw,pcmpgtb,pcmpgtd,pcmpgtw,pf2id,pfacc,pfadd,pfcmpeq,pfcmpge,"
    "pfcmpgt,pfmax,pfmin,pfmul,pfrcp,pfrcpit1,pfrcpit2,pfrsqit1,pfrsqrt,pfsub,pfsubr,pi2fd,pmaddwd,pmulhrw,"
    "pmulhw,pmullw,pop,popa,popad,popaw,popf,popfd,popfw,por,prefetch,prefetchw,pslld,psllq,psllw,psrad,psraw,"
    "psrld,psrlq,psrlw,psubb,psubd,psubsb,psubsw,psubusb,psubusw,psubw,punpckhbw,punpckhdq,punpckhwd,"
    "punpcklbw,punpckldq,punpcklwd,push,pusha,pushad,pushaw,pushf,pushfd,pushfw,pxor,rcl,rcr,rep,repe,repne,"
    "repnz,repz,ret,rol,ror,sahf,sal,sar,sbb,scas,scasb,scasd,scasw,seta,setae,setb,setbe,setc,sete,setg,"
    "setge,setl,setle,setna,setnae,setnb,setnbe,setnc,setne,setng,setnge,setnl,setnle,setno,setnp,setns,"
    "setnz,seto,setp,setpo,sets,setz,sgdt,shl,shld,shr,shrd,sidt,sldt,smsw,stc,std,sti,stos,stosb,stosd,"
    "stosw,str,sub,test,verr,verw,wait,wbinvd,xadd,xchg,xlat,xlatb,xor";

}  // namespace

TTxAsmSyntax::TTxAsmSyntax(QObject* owner)
    : TTxFamilyHighlighter(owner, TTxLanguageInfo{"x86 Assembly", kFilter, tkLineEnd, 0, 1, true, true})
{
    AddAttributes({
        {atComment, STxAttrComment, {tkComment}, siComment, clNone, {fsItalic}},
        {atIdentifier, STxAttrIdentifier, {tkIdentifier}, siIdentifier},
        {atKey, STxAttrReservedWord, {tkKeyword}, siKeyword, clNone, {fsBold}},
        {atNumber, STxAttrNumber, {tkNumber}},
        {atSpace, STxAttrSpace, {tkSpace}, siWhitespace},
        {atString, STxAttrString, {tkString}, siString},
        {atSymbol, STxAttrSymbol, {tkSymbol}, siSymbol},
    });
    FinishConstruction();
    // IdentifierCharSet is virtual, but inside the constructor the call resolves to this class's
    // own version. Each word goes into the bucket of its AsmHash, the same number KeywordKind
    // searches by.
    ForEachKeyword(tkKeyword, kMnemonics, IdentifierCharSet(), [this](const std::string& word, int kind) {
        int len = 0;
        keywords_.AddToBucket(static_cast<int>(AsmHash(word.c_str(), len)), new TTxHashEntry(word, kind));
    });
}

// Classifies the word at the current position without moving past it; a word with no entry is a
// plain identifier.
int TTxAsmSyntax::KeywordKind(int& len) const
{
    // Equal values are equal bytes up to letter case (only "_" is 0, and no mnemonic holds one).
    const unsigned h = AsmHash(Here(), len);
    const TTxHashEntry* e = FindHashEntry(keywords_, h, Here(), len, true);
    return e ? e->Kind : tkIdentifier;
}

void TTxAsmSyntax::ScanString(char quote)
{
    SkipTripledOpening(quote);
    TakeQuotedToBreak(quote, false, tkString);
}

// Takes one token per call, chosen by its first character. The comment test has to come before the
// operators, or "//" would come out as slash symbols.
void TTxAsmSyntax::Scan()
{
    if (ScanLineEndOrBlanks(tkSpace))
        return;
    const unsigned char c = Cur();
    if (c == '#' || c == ';' || (c == '/' && Peek(1) == '/')) {
        TakeToLineBreak(tkComment);
    } else if (c == '"' || c == '\'') {
        ScanString(static_cast<char>(c));
    } else if (IsAsciiDigit(c)) {
        SkipWhile(NumberChars());
        tokenKind_ = tkNumber;
    } else if (IsAsciiLetter(c) || c == '_') {
        int len = 0;
        tokenKind_ = KeywordKind(len);
        // The position moves only after the lookup, which reads the word from Here(). For mov, len
        // comes back as 3.
        pos_ += len;
    } else if (!ScanOperator(Symbols(), tkSymbol)) {
        SkipUnknown();
        tokenKind_ = tkIdentifier;
    }
}

std::string TTxAsmSyntax::SampleSourceText() const
{
    // PUSH, POP, MOV and JMP match despite their capitals, AABBh is an identifier because it
    // starts with a letter, and 255 is a number. SEGMENT and ASSUME are not in the list and stay
    // identifiers.
    return "; x86 assembly sample source\r\n"
           "  CODE\tSEGMENT\tBYTE PUBLIC\r\n"
           "    ASSUME\tCS:CODE\r\n"
           "\r\n"
           "    PUSH SS\r\n"
           "    POP DS\r\n"
           "    MOV AX, AABBh\r\n"
           "    MOV\tBYTE PTR ES:[DI], 255\r\n"
           "    JMP SHORT AsmEnd\r\n"
           "\r\n"
           "  welcomeMsg DB 'Hello World', 0\r\n"
           "\r\n"
           "  AsmEnd:\r\n"
           "    MOV AX, 0\r\n"
           "\r\n"
           "  CODE\tENDS\r\n"
           "END";
}
