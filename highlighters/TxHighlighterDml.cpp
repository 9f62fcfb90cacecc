// The Gembase DML highlighter.
#include "highlighters/TxHighlighterDml.h"
#include "editor/TxEditStrConst.h"

namespace {

using D = TTxDmlSyntax;

// How a word's kind follows from the byte before it and the range; fixed kinds are stored as such.
enum TDmlRule {
    // The rule is stored as the entry's tag. WordKind returns the entry's kind for this rule
    // alone; the others work theirs out there, so the tkIdentifier stored with them goes unread.
    drFixed,
    drQualifier,          // after slash 8, else 4
    drQualifierSpecial,   // after slash 8, after percent 10, else 4
    drSpecial,            // after percent 10, else 4
    drQualifierKeyword,   // after slash 8, else 5
    drQualifierFunction,  // after slash 8, else 3
    drForm,               // after percent 10, else 2
    drText,               // after percent 10, else 5
    drNobell,             // after slash 3, else 4
    // After a percent the word leaves range_ alone, so %Add does not make a later To a keyword.
    drAdd,                // after percent 10, else 5 opening Add
    drFind,               // 5 opening Find
    drTo,                 // 5 closing Add, else 4
    drIn                  // 5 closing Find, else 4
};

// Built on the first call and shared from then on by the highlighters of this class.
const TTxKeywordTable& Keywords()
{
    static const TTxKeywordTable table = [] {
        // A word's slot is the sum of its character values: A to Z count 1 to 26 in either case,
        // "_" counts 31, digits 0. Begin_signal_to_status sums to 327, the last of the 328 slots.
        // Add drops a word whose sum lies beyond them, so a longer word may need a larger count.
        // Words are compared by the same values, so case is ignored and one digit matches another.
        TTxKeywordTable t = TTxKeywordTable::ByValues(328, FoldedCharValues());
        t.AddList("Begin_case Begin_disable_trigger Begin_signal_to_status Call Case Check_domain Clear_buffer "
                  "Cli Close Close_text Commit Compile Confirm Connect Cross_reference Dcl Delete Dir "
                  "Disconnect Display Documentation Edit Else Else_if End_case End_disable_trigger End_execute "
                  "End_if End_signal_to_status End_while Erase Execute External Fetch Files Finish Floor "
                  "Generate Goto If Invoke Line List Load Mail Menu Message Open Open_text Perform Print Query "
                  "Random Read_line Receive Receive_arguments Receive_data Receive_table Release Report "
                  "Reposition Rewind_text Rollback Search Send Send_data Send_message Send_table Start_stream "
                  "Start_transaction Table_search Transfer Trigger Unload Utilities While Write Write_line",
                  D::tkKeyword);
        // "Log10" is listed but unreachable: a word is looked up with one trailing digit only.
        t.AddList("Abs Acos Ascii Asin Atan Atan2 Binary_to_poly Ceil Chr Compress Compress_all Cos Cosh Date "
                  "Date_seconds Day_of_week Days Expand Int Left Log10 Lowercase Ltrim Mid Mod Poly_to_binary "
                  "Right Round Seconds Sin Sinh Sqrt String Tan Tanh Trim Uppercase",
                  D::tkFunction);
        t.AddList("Begin_block End_block Input_block Item_block Menu_block Output_block Pause_block Yesno_block",
                  D::tkBlock);
        t.AddList("End_form Menu_form Procedure_form Query_form Report_form Table_form", D::tkForm);
        // These two are qualifiers whether or not a slash stands before them, unlike the words of
        // the next list.
        t.AddList("Heading_form Rfooting", D::tkQualifier);
        t.AddList(
            "Absolute_position Add_form Alternate_form Attributes Back Base Batch Begin_row Bell Break Break0 Check "
            "Column_heading_row Column_headings Column_spacing Commit_rate Continue Default_tag Delete_form "
            "Description Display_length Domain End_row Exit_forward Facility Find_form First Footing Footing_form "
            "Grouped_by Heading Height Identifier Input_mask Input_row_height Item Item_if Joined_to Lfooting "
            "Lheading Lines_before Lock Lov Lov_auto_select Lov_col Lov_data Lov_first Lov_height Lov_noheading "
            "Lov_nosearch Lov_reduced_to Lov_row Lov_secondary Lov_selection Lov_sorted_by Lov_width Lov_with "
            "Modify_form New No_domain Noclear_buffer Nodeadlock_exit Noerase Noerror Noexit_forward Noheading "
            "Nolov_data Norepeat Nostatus Nowait Opt Options Output Output_mask Pause Pos Prompt Protect Read_only "
            "Reduced_to Remain Rheading Row_height Secondary Selection Sequence Severity Sorted_by Source "
            "Source_if Statistic Stream_name Switch Switch_base System Table Tag Tag_length Target Text_only "
            "Total Use_if User_key Using Wait Width With",
            D::tkIdentifier, drQualifier);
        // For example, /Row is a qualifier, %Row a special variable and a bare Row an identifier.
        t.AddList("Col Failure Lines_after Nounderlines Row Status Success", D::tkIdentifier, drQualifierSpecial);
        t.AddList("Account Actual_break Bottom_line Nototals Top_line Tsuppress", D::tkIdentifier, drSpecial);
        t.AddList("Error Exit Repeat Title", D::tkIdentifier, drQualifierKeyword);
        t.AddList("Len Log", D::tkIdentifier, drQualifierFunction);
        t.Add("Form", D::tkIdentifier, drForm);
        t.Add("Text", D::tkIdentifier, drText);
        t.Add("Nobell", D::tkIdentifier, drNobell);
        t.Add("Add", D::tkIdentifier, drAdd);
        t.Add("Find", D::tkIdentifier, drFind);
        t.Add("To", D::tkIdentifier, drTo);
        t.Add("In", D::tkIdentifier, drIn);
        return t;
    }();
    return table;
}

const char* const kFilter = "GEMBASE Files (*.dml;*.gem)|*.dml;*.gem";

}  // namespace

// The range values run from rsAdd, 1, to rsNone, 3, so the bound of 4 admits them; a further range
// has to raise it. rsNone is the state with no Add or Find waiting.
TTxDmlSyntax::TTxDmlSyntax(QObject* owner)
    : TTxFamilyHighlighter(owner, TTxLanguageInfo{"Gembase", kFilter, tkLineEnd, rsNone, 4, true, true})
{
    // tkUnknown shares the Symbol row, so a stray $ or | is drawn like other symbols. A new token
    // kind needs a place in one of these rows to get an attribute.
    AddAttributes({
        {atForm, "Form", {tkForm}, siNone, 0xFF0000, {fsBold}},
        {atBlock, "Block", {tkBlock}, siNone, 0x008000, {fsBold}},
        {atKey, "Key", {tkKeyword}, siKeyword, clNone, {fsBold}},
        {atComment, STxAttrComment, {tkComment}, siComment, 0x0000FF, {fsBold}},
        {atQuali, "Qualifier", {tkQualifier}, siNone, 0x008000, {fsItalic}},
        {atFunction, "Function", {tkFunction}, siNone, 0x000000, {fsItalic}},
        {atVariable, "Variable", {tkVariable}, siNone, 0x000000, {fsBold, fsItalic}},
        {atSpecial, "Special Variable", {tkSpecialVariable}, siNone, 0x000000, {fsItalic}},
        {atIdentifier, STxAttrIdentifier, {tkIdentifier}, siIdentifier},
        {atNumber, STxAttrNumber, {tkNumber}},
        {atSpace, STxAttrSpace, {tkSpace}, siWhitespace},
        {atString, STxAttrString, {tkString}, siString},
        {atSymbol, STxAttrSymbol, {tkSymbol, tkUnknown}, siSymbol},
    });
    FinishConstruction();
}

// Classifies the word at pos_ without moving pos_, but may change range_. Call it once per word: a
// second call on a closing To would find rsNone and answer tkIdentifier.
int TTxDmlSyntax::WordKind()
{
    // The hashed word is the run of letters and "_", plus one digit right after it.
    const TTxKeywordTable& table = Keywords();
    unsigned hash = 0;
    int len = 0;
    for (unsigned char c = Cur(); IsAsciiLetter(c) || c == '_'; c = Peek(++len))
        hash += static_cast<unsigned>(table.Values()[c]);
    // The digit is left out of the sum because its value is 0. Atan and Atan2 both sum to 36 and
    // share a slot; the length, 4 or 5, tells them apart.
    if (IsAsciiDigit(Peek(len)))
        ++len;
    const TTxKeywordTable::Entry* e = table.Find(hash, Here(), len);
    if (!e)
        return tkIdentifier;
    // At the start of the line this reads the cursor's zero padding, so neither flag is set. A
    // line resumed further on keeps some bytes before its starting point, so the prefix can still
    // be seen there.
    const unsigned char before = line_.At(pos_ - 1);
    const bool slash = before == '/', percent = before == '%';
    switch (static_cast<TDmlRule>(e->tag)) {
    case drFixed:
        return e->kind;
    case drQualifier:
        return slash ? tkQualifier : tkIdentifier;
    case drQualifierSpecial:
        return slash ? tkQualifier : percent ? tkSpecialVariable : tkIdentifier;
    case drSpecial:
        return percent ? tkSpecialVariable : tkIdentifier;
    case drQualifierKeyword:
        return slash ? tkQualifier : tkKeyword;
    case drQualifierFunction:
        return slash ? tkQualifier : tkFunction;
    case drForm:
        return percent ? tkSpecialVariable : tkForm;
    case drText:
        return percent ? tkSpecialVariable : tkKeyword;
    case drNobell:
        return slash ? tkFunction : tkIdentifier;
    case drAdd:
        if (percent)
            return tkSpecialVariable;
        range_ = rsAdd;
        return tkKeyword;
    // One pairing is remembered at a time: a Find after an open Add replaces it, and a following
    // To is then a plain identifier.
    case drFind:
        range_ = rsFind;
        return tkKeyword;
    case drTo:
    case drIn:
        // A preposition that does not fit the open command leaves range_ as it is: in "Find a To b
        // In c", To is an identifier and In still closes the Find. A second In would then be an
        // identifier, as range_ is rsNone by that time.
        if (range_ != (e->tag == drTo ? rsAdd : rsFind))
            return tkIdentifier;
        range_ = rsNone;
        return tkKeyword;
    }
    return tkIdentifier;
}

// Dispatch runs first because it needs leading_ as it stood before the token. The loop then clears
// leading_ at the first byte that is neither blank nor tab and stops there, so a long comment or
// string costs one step. Once cleared it stays so until ResetLineState. In "  ! x" the blanks keep
// it true and the "!" opens a comment; in "x ! y" the x has cleared it.
void TTxDmlSyntax::Scan()
{
    Dispatch();
    for (int i = tokenStart_; leading_ && i < pos_; ++i)
        leading_ = line_.At(i) == ' ' || line_.At(i) == '\t';
}

// Takes one token from pos_ and sets its kind. Outside the line's end, a branch has to move pos_,
// or ScanTokenOnce would scan the same empty token again.
void TTxDmlSyntax::Dispatch()
{
    // Comes first, so the branches below see a byte above 32. Line breaks within the text come out
    // as tkSpace.
    if (ScanLineEndOrBlanks(tkSpace))
        return;
    const unsigned char c = Cur();
    static const TTxCharSet unknown = CharSetOf("$%|") | CharRange(127, 255);
    static const TTxCharSet wordTail = CharRange('0', '9') | CharRange('A', 'Z') | CharRange('a', 'z') | CharSetOf("_");
    // The operator branches below rely on this default and just move pos_; the others overwrite
    // it.
    tokenKind_ = tkSymbol;
    if (IsAsciiLetter(c) || c == '_') {
        // Must come before the word is skipped, since WordKind reads from pos_ and the byte before
        // it. The token may reach further than the part looked up: Log10 is looked up as "Log1",
        // not found, and taken whole as an identifier.
        tokenKind_ = WordKind();
        SkipWhile(wordTail);
    } else if (IsAsciiDigit(c)) {
        static const TTxCharSet digits = CharRange('0', '9') | CharSetOf(".");
        // Stops before two dots in a row, so "1..5" gives 1, ".." and 5, while "1.5" is one
        // number.
        SkipNumberRun(digits);
        tokenKind_ = tkNumber;
    } else if (c == '"') {
        // Three quotes in a row are passed as one opening, yet a single quote closes the string.
        // For "" just the first is passed here and the second closes an empty string. With no
        // closing quote the token ends with the line, and range_ is untouched, so the next line
        // does not go on inside it.
        SkipTripledOpening('"');
        TakeString('"', seNone, tkString);
    } else if (c == '#') {
        ++pos_;
        SkipWhile(wordTail);
        tokenKind_ = tkVariable;
    } else if (c == '!') {
        if (leading_) {
            TakeToLineEnd(tkComment);
        } else {
            // After other text on the line, "!" is a one-byte symbol and scanning goes on behind
            // it.
            ++pos_;
        }
    } else if (c == '.') {
        // Here and in the next three branches a known pair is taken as one symbol, so "<=" moves
        // by 2 and "<" before a letter by 1.
        pos_ += Peek(1) == '.' || Peek(1) == ')' ? 2 : 1;
    } else if (c == '<') {
        pos_ += Peek(1) == '=' || Peek(1) == '>' ? 2 : 1;
    } else if (c == '>') {
        pos_ += Peek(1) == '=' ? 2 : 1;
    } else if (c == '@') {
        pos_ += Peek(1) == '@' ? 2 : 1;
    } else if (unknown[c]) {
        // Takes two bytes when the first is a lead byte with another byte behind it, so a
        // double-byte character is not split. A "%" also lands here as a token of its own;
        // WordKind finds it again as the byte before the next word.
        SkipUnknown();
        tokenKind_ = tkUnknown;
    } else {
        ++pos_;
    }
}
