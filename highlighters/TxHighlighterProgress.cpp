// The Progress highlighter.
#include "highlighters/TxHighlighterProgress.h"
#include "editor/TxEditStrConst.h"

namespace {

using P = TTxProgressSyntax;

// Words are parted by blanks, so a string piece needs its blank before the closing quote; without
// it, the last word of one line and the first of the next would fuse into one entry. Write new
// words in ASCII, which KeywordKind relies on.
const char* const kReservedWords =
    "accum accumulate active-window add alias all alter ambig ambiguous analyze analyze-resume "
    "analyze-suspend and any apply as asc ascending assign at attr-space authorization auto-return avail "
    "available background before-hide begins bell between bin blank break btos by byte call can-do "
    "can-find case case-sensitive center centered check chr clear clipboard col colon color column "
    "column-label columns compiler control count-of cpstream create ctos current current-changed "
    "current-lang current-language current-window cursor database dataservers dbcodepage dbcollation "
    "dbname dbparam dbrestrictions dbtaskid dbtype dbversion dde deblank debug-list debugger decimals "
    "declare def default default-noxlate default-window define delete delimiter desc descending dict "
    "dictionary disable disconnect disp display distinct do dos down drop each editing else elseif "
    "enable encode end endif entry error-status escape etime except exclusive exclusive-lock exists "
    "export false fetch field fields file-info file-information fill find find-case-sensitive "
    "find-global find-next-occurrence find-prev-occurrence find-select find-wrap-around first first-of "
    "focus font font-based-grid for form format frame frame-col frame-db frame-down frame-field "
    "frame-file frame-index frame-line frame-name frame-row frame-val frame-value from from-chars "
    "from-pixels gateways get-byte get-codepages get-collations get-key-value getbyte glob global "
    "global-define go-on go-pending grant graphic-edge group having header help hide if import in index "
    "indicator input input-output insert into is is-attr-space join kblabel key-code key-function "
    "key-label keycode keyfunction keylabel keys keyword label last last-event last-key last-of lastkey "
    "ldbname leave library like line-count line-counter line-number listing locked long lookup "
    "machine-class map member memptr message message-lines mouse mpe new next next-prompt no "
    "no-attr-space no-error no-fill no-help no-hide no-label no-labels no-lock no-map no-message "
    "no-pause no-prefetch no-undo no-validate no-wait not null num-aliases num-dbs num-entries of off "
    "old on open opsys option or os-append os-command os-copy os-create-dir os-delete os-dir os-rename "
    "os2 os400 otherwise output overlay page page-bottom page-num page-number page-top param parameter "
    "pause pdbname persistent pixels preprocess privileges proc-handle proc-status process program-name "
    "progress prompt prompt-for promsgs propath proversion put put-byte put-key-value putbyte query "
    "query-tuning quit r-index rcode-information readkey recid record-length rectangle release repeat "
    "reposition retain retry return revert revoke run save schema scop scoped scoped-define screen "
    "screen-io screen-lines scroll sdbname search seek select self sequence session set setuserid share "
    "share-lock shared short show-stats skip some space status stream stream-io string-xref "
    "system-dialog table term terminal text text-cursor text-height text-seg-growth then this-procedure "
    "time title to top-only trans transaction trigger triggers trim true undefine underline undo "
    "unformatted union unique unix unless-hidden unsigned-short up update use-index use-revvideo "
    "use-underline user userid using v6frame value values view view-as vms wait-for web-context when "
    "where while window window-maximized window-minimized window-normal with work-table workfile write "
    "xcode xref yes _actailog _actbilog _actbuffer _actindex _actiofile _actiotype _actlock _actother "
    "_actpws _actrecord _actserver _actspace _actsummary _block _buffstatus _cbit _checkpoint _connect "
    "_control _db _dbstatus _dcm _field _field-trig _file _file-trig _filelist _index _index-field "
    "_license _list _lock _lockreq _logging _memory _msg _mstrblk _pcontrol _segments _sequence "
    "_serial-num _servers _startup _trace _trans _user _userio _userlock _view _view-col _view-ref";

// Kept apart from the reserved words to give them a kind, and so a colour, of their own. The
// lookup goes by the word alone, so "name" or "file" is coloured this way wherever it stands in
// plain code.
const char* const kNonReservedWords =
    "abs absolute accelerator across add-events-procedure add-first add-last advise alert-box "
    "allow-replication ansi-only anywhere append appl-alert appl-alert-boxes application as-cursor "
    "ask-overwrite attachment auto-endkey auto-end-key auto-go auto-indent auto-resize auto-zap "
    "available-formats average avg backwards base-key batch batch-mode bgc bgcolor binary bind-where "
    "block-iteration-display border-bottom border-bottom-chars border-bottom-pixels border-left "
    "border-left-chars border-left-pixels border-right border-right-chars border-right-pixels border-top "
    "border-top-chars border-top-pixels both bottom box box-select box-selectable browse browse-header "
    "btn-down-arrow btn-left-arrow btn-right-arrow btn-up-arrow buffer buffer-chars buffer-compare "
    "buffer-copy buffer-lines button buttons cache cache-size cancel-break cancel-button can-query "
    "can-set caps cdecl character_length charset checked clear-select clear-selection code codepage "
    "codepage-convert col-of colon-align colon-aligned color-table column-bgcolor column-dcolor "
    "column-fgcolor column-font column-label-bgcolor column-label-dcolor column-label-fgcolor "
    "column-label-font column-of column-scrolling com1 com2 com3 com4 com5 com6 com7 com8 com9 combo-box "
    "command complete com-self con connect connected constrained contains contents context context-popup "
    "control-container convert convert-3d-colors convert-to-offset count cpcase cpcoll cpinternal cplog "
    "cpprint cprcodein cprcodeout cpterm crc-value create-control create-result-list-entry "
    "create-test-file current_date current-column current-iteration current-result-row "
    "current-row-modified current-value cursor-char cursor-line cursor-offset data-entry-return "
    "data-type date-format day db-references dcolor dde-error dde-id dde-item dde-name dde-topic debug "
    "default-button default-extension defined delete-current-row delete-selected-row "
    "delete-selected-rows deselect-focused-row deselect-rows deselect-selected-row design-mode "
    "dialog-box dialog-help dir disabled display-message display-type drag-enabled drop-down "
    "drop-down-list dump dynamic echo edge edge-chars edge-pixels edit-can-undo editor edit-undo empty "
    "end-key entered eq error error-col error-column error-row events event-type exp expand extended "
    "extent external extract fetch-selected-row fgc fgcolor file filename file-name file-offset "
    "file-type filled fill-in filters first-child first-column first-proc first-procedure first-server "
    "first-tab-item fixed-only focused-row font-table force-file foreground forwards frame-spacing "
    "frame-x frame-y frequency from-current full-height full-height-chars full-height-pixels "
    "full-pathname full-width full-width-chars full-width-pixels function ge get-blue get-blue-value "
    "get-char-property get-double get-dynamic get-file get-float get-green get-green-value get-iteration "
    "get-license get-long get-message get-number get-pointer-value get-red get-red-value "
    "get-repositioned-row get-selected get-selected-widget get-short get-signature get-size get-string "
    "get-tab-item get-text-height get-text-height-chars get-text-height-pixels get-text-width "
    "get-text-width-chars get-text-width-pixels get-unsigned-short grayed grid-factor-h "
    "grid-factor-horizontal grid-factor-v grid-factor-vertical grid-set grid-snap grid-unit-height "
    "grid-unit-height-chars grid-unit-height-pixels grid-unit-width grid-unit-width-chars "
    "grid-unit-width-pixels grid-visible gt height height-chars height-pixels help-context hidden "
    "horizontal hwnd image image-down image-insensitive image-size image-size-chars image-size-pixels "
    "image-up immediate-display indexed-reposition index-hint info information init initial initial-dir "
    "initial-filter initiate inner inner-chars inner-lines insert-backtab insert-file insert-row "
    "insert-string insert-tab internal-entries is-lead-byte is-row-selected is-selected item "
    "items-per-row join-by-sqldb keep-frame-z-order keep-messages keep-tab-order key keyword-all "
    "label-bgc label-bgcolor label-dc label-dcolor label-fgc label-fgcolor label-font label-pfc "
    "label-pfcolor labels languages large large-to-small last-child last-proc last-procedure last-server "
    "last-tab-item lc le leading left-aligned left-trim length line list-events list-items "
    "list-query-attrs list-set-attrs list-widgets load load-control loadcontrols load-icon load-image "
    "load-image-down load-image-insensitive load-image-up load-mouse-pointer load-small-icon log-id "
    "lookahead lower lpt0 lpt1 lpt2 lpt3 lpt4 lpt5 lpt6 lpt7 lpt8 lpt9 lt manual-highlight margin-extra "
    "margin-height margin-height-chars margin-height-pixels margin-width margin-width-chars "
    "margin-width-pixels matches max max-chars max-data-guess max-height max-height-chars "
    "max-height-pixels maximize maximum max-rows max-size max-value max-width max-width-chars "
    "max-width-pixels memory menu menubar menu-bar menu-item menu-key menu-mouse message-area "
    "message-area-font message-line min min-height min-height-chars min-height-pixels minimum min-size "
    "min-value min-width min-width-chars min-width-pixels mod modified modulo month mouse-pointer "
    "movable move-after move-after-tab-item move-before move-before-tab-item move-column move-to-bottom "
    "move-to-eof move-to-top multiple multiple-key multitasking-interval must-exist name native ne "
    "new-row next-column next-sibling next-tab-item next-value no-apply no-assign no-bind-where no-box "
    "no-column-scrolling no-convert no-current-value no-debug no-drag no-echo no-focus no-index-hint "
    "no-join-by-sqldb no-lookahead no-return-value no-row-markers no-scrolling no-separate-connection "
    "no-separators no-underline no-word-wrap num-buttons num-columns num-copies numeric numeric-format "
    "num-formats num-items num-iterations num-lines num-locked-columns num-messages num-results "
    "num-selected num-selected-rows num-selected-widgets num-tabs num-to-retain octet_length ok "
    "ok-cancel on-frame on-frame-border ordinal orientation os-drives os-error os-getenv outer "
    "outer-join override owner paged page-size page-width parent partial-key pascal pathname pfc pfcolor "
    "pinnable pixels-per-col pixels-per-column pixels-per-row popup-menu popup-only position precision "
    "preselect prev prev-column prev-sibling prev-tab-item primary printer-control-handle printer-name "
    "printer-port printer-setup private-data prn procedure progress-source proxy put-double put-float "
    "put-long put-short put-string put-unsigned-short query-off-end question radio-buttons radio-set "
    "random raw-transfer read-file read-only real recursive refresh refreshable remote "
    "remove-events-list replace replace-selection-text replication-create replication-delete "
    "replication-write request resizable resize retry-cancel return-inserted returns return-to-start-dir "
    "return-value right-aligned right-trim round row row-markers row-of rule rule-row rule-y save-file "
    "screen-value scrollable scrollbar-h scrollbar-horizontal scroll-bars scrollbar-v scrollbar-vertical "
    "scroll-delta scrolled-row-pos scrolled-row-position scroll-horiz-value scrolling scroll-offset "
    "scroll-to-current-row scroll-to-item scroll-to-selected-row scroll-vert-value se-check-pools "
    "section se-enable-off se-enable-on selectable selected selected-items select-focused-row "
    "selection-end selection-list selection-start selection-text select-next-row select-prev-row "
    "select-repositioned-row select-row send sensitive se-num-pools separate-connection separators "
    "server set-blue set-blue-value set-break set-cell-focus set-contents set-dynamic set-green "
    "set-green-value set-leakpoint set-pointer-value set-property set-red set-red-value "
    "set-repositioned-row set-selection set-size set-wait-state se-use-message side-label-handle "
    "side-labels silent simple single size size-chars size-pixels slider smallint sort source sql sqrt "
    "start status-area status-area-font status-bar stdcall stenciled stopped stored-procedure string "
    "sub-average sub-count sub-max sub-maximum sub-menu sub-menu-help sub-min sub-minimum substitute "
    "substr substring sub-total subtype sum suppress-warnings system-alert-boxes system-help "
    "tab-position target temp-dir temp-directory temp-table terminate text-selected three-d through thru "
    "tic-marks time-source title-bgc title-bgcolor title-dc title-dcolor title-fgc title-fgcolor "
    "title-font today toggle-box tool-bar tooltip tooltips top topic to-rowid total trailing trunc "
    "truncate type unbuffered unique-id unload upper use use-dict-exps use-filename use-text v6display "
    "validate validate-condition validate-message valid-event valid-handle var variable vertical "
    "virtual-height virtual-height-chars virtual-height-pixels virtual-width virtual-width-chars "
    "virtual-width-pixels visible wait warning weekday widget-enter widget-leave widget-pool width "
    "width-chars width-pixels window-name window-state window-system word-wrap x x-of y year year-offset "
    "yes-no yes-no-cancel y-of";

// Event names are not tied to a context either: "choose" or "go" gets tkEvent outside a trigger
// phrase too.
const char* const kEvents =
    "abort any-key any-printable append-line backspace back-tab block blue bottom-column break-line bs "
    "cancel cancel-move cancel-pick cancel-resize choices choose close compile container-event copy cr "
    "ctrl-alt-del ctrl-break ctrl-g ctrl-j ctrl-l cursor-down cursor-left cursor-right cursor-up cut "
    "data-refresh-line data-refresh-page dde-notify default-action default-pop-up del del-char "
    "delete-char delete-character delete-column delete-end-line delete-field delete-line delete-word "
    "del-line deselect deselect-extend deselection deselection-extend dismiss-menu dos-end down-arrow "
    "editor-backtab editor-tab empty-selection end-box-selection end-error endkey end-move end-resize "
    "end-search enter enter-menubar erase esc execute exit ff find-next find-previous focus-in formfeed "
    "forward get go goto help-key home horiz-end horiz-home horiz-scroll-drag ins ins-char insert-column "
    "insert-field insert-field-data insert-field-label insert-here insert-mode ins-line "
    "iteration-changed left left-arrow left-end left-mouse-click left-mouse-dblclick left-mouse-down "
    "left-mouse-up lf line-del line-down line-erase linefeed line-ins line-left line-right line-up "
    "main-menu menu-drop middle-mouse-click middle-mouse-dblclick middle-mouse-down middle-mouse-up "
    "mouse-extend-click mouse-extend-dblclick mouse-extend-down mouse-extend-drag mouse-extend-up "
    "mouse-menu-click mouse-menu-dblclick mouse-menu-down mouse-menu-drag mouse-menu-up mouse-move "
    "mouse-move-click mouse-move-dblclick mouse-move-down mouse-move-drag mouse-move-up "
    "mouse-select-click mouse-select-dblclick mouse-select-down mouse-select-drag mouse-select-up move "
    "new-line next-error next-frame next-page next-scrn next-word object off-end off-home "
    "open-line-above options out-of-data page-down page-erase page-left page-right page-right-text "
    "page-up parent-window-close paste pgdn pgup pick pick-area pick-both popup-menu-key prev-frame "
    "prev-page prev-scrn prev-word recall red remove reports reset resume-display right right-arrow "
    "right-end right-mouse-click right-mouse-dblclick right-mouse-down right-mouse-up row-display "
    "row-entry row-leave save-as scrollbar-drag scroll-left scroll-mode scroll-notify scroll-right "
    "select-extend selection selection-extend settings shift-tab start-box-selection "
    "start-extend-box-selection start-move start-resize start-search stop stop-display tab top-column u1 "
    "u10 u2 u3 u4 u5 u6 u7 u8 u9 unix-end up-arrow value-changed white window-close window-resized "
    "window-restored";

// A word is matched at its full length, so short forms need entries of their own, as "char" beside
// "character" and "dec" beside "decimal".
const char* const kDataTypes =
    "char character com-handle date dec decimal double float handle int integer log logical raw rowid "
    "widget widget-handle";

// Letters 1..26 regardless of case, digits 27..36, '_' 37, '-' 38.
const TTxCharValues& ProgressValues()
{
    // Bytes that get no value below stay 0, so they add nothing of their own to a hash, though
    // they still shift what came before them.
    static const TTxCharValues table = [] {
        TTxCharValues t{};
        for (int c = 'A'; c <= 'Z'; ++c) {
            t[static_cast<std::size_t>(c)] = c - 'A' + 1;
            // An ASCII small letter lies 32 above its capital, so 'a' and 'A' both get 1, and
            // words that differ just in case get the same hash.
            t[static_cast<std::size_t>(c + 32)] = c - 'A' + 1;
        }
        for (int c = '0'; c <= '9'; ++c)
            t[static_cast<std::size_t>(c)] = c - '0' + 27;
        t['_'] = 37;
        t['-'] = 38;
        return t;
    }();
    return table;
}

bool IsDigit(unsigned char c)
{
    return c >= '0' && c <= '9';
}

// ASCII letters alone. Scan uses this to decide what may start a word or an include reference;
// what may follow inside a word is up to identChars_.
bool IsLetter(unsigned char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

const char* const kFilter = "Progress Files (*.w;*.p;*.i)|*.w;*.p;*.i";

}  // namespace

// Pairs each list with the token kind its words receive, and the constructor walks these pairs to
// fill the table. A list with a new kind also needs that kind in an attribute row.
const std::vector<TTxProgressSyntax::WordList>& TTxProgressSyntax::WordLists()
{
    static const std::vector<WordList> lists = {{kReservedWords, tkKeyword},
                                                {kNonReservedWords, tkNonReservedKey},
                                                {kEvents, tkEvent},
                                                {kDataTypes, tkDatatype}};
    return lists;
}

// identChars_ adds '-' to the usual set so that "no-undo" is one word. It is set in the
// initializer list because the body already needs it: the lists are split with it, and WordHash
// uses it to find where a word ends. Splitting and scanning must agree on this set, or a
// hyphenated entry could not be found.
TTxProgressSyntax::TTxProgressSyntax(QObject* owner)
    : TTxFamilyHighlighter(owner, TTxLanguageInfo{"Progress", kFilter, tkLineEnd, rsNone, 0, true, true}),
      identChars_(LatinIdentChars() | CharSetOf("-"))
{
    // tkSymbol and tkUnknown share a row, so a stray byte looks like a symbol. tkLineEnd has no
    // row.
    AddAttributes({
        {atComment, STxAttrComment, {tkComment}, siNone, clRed},
        {atEvent, "Event", {tkEvent}, siNone, clOlive},
        {atIdentifier, STxAttrIdentifier, {tkIdentifier}, siNone, clNavy},
        {atInclude, "Include", {tkInclude}, siNone, clPurple},
        {atKey, STxAttrReservedWord, {tkKeyword}, siNone, clMaroon},
        {atNonReservedKey, "Non-reserved Keyword", {tkNonReservedKey}, siNone, clTeal},
        {atNumber, STxAttrNumber, {tkNumber}, siNone, clMaroon},
        {atPreprocessor, "Preprocessor", {tkPreprocessor}, siNone, clPurple},
        {atSpace, STxAttrSpace, {tkSpace}},
        {atDataType, "Data Type", {tkDatatype}, siNone, clSilver},
        {atString, STxAttrString, {tkString}, siNone, clBlue},
        {atSymbol, STxAttrSymbol, {tkSymbol, tkUnknown}},
    });

    const auto add = [this](const std::string& word, int kind) {
        int len = 0;
        // Hashes the entry with the same function the scanner uses, which puts it in the bucket
        // where KeywordKind will look. The length is an out parameter that is not needed here.
        keywords_.AddToBucket(static_cast<int>(WordHash(word.c_str(), len)), new TTxHashEntry(word, kind));
    };
    for (const WordList& list : WordLists())
        ForEachKeyword(list.kind, list.words, identChars_, add);
    FinishConstruction();
}

// Packs the open range into the low 16 bits and its nesting depth into the next 16, so the
// following line can resume in the middle of a nested comment. At depth 2 the value is 2 * 65536
// plus the range number. One depth is enough, because one range at most is open at a time. A depth
// of 65536 wraps to 0.
std::uintptr_t TTxProgressSyntax::RangeState() const
{
    return (static_cast<std::uintptr_t>(static_cast<unsigned>(OpenDepth()) & 0xFFFF) << 16) | (range_ & 0xFFFF);
}

// The reverse of RangeState. range_ must be set first, since SetOpenDepth looks at it to choose
// the counter that receives the depth.
void TTxProgressSyntax::RestoreRange(std::uintptr_t value)
{
    range_ = value & 0xFF;
    SetOpenDepth(static_cast<int>((value >> 16) & 0xFFFF));
}

// Picks the counter that belongs to the open range. rsNone and rsPreprocessorLine do not nest, so
// they give 0.
int TTxProgressSyntax::OpenDepth() const
{
    switch (range_) {
    case rsInclude:
        return includeDepth_;
    case rsPreprocessorBrace:
        return preprocessorDepth_;
    case rsComment:
        return commentDepth_;
    default:
        return 0;
    }
}

void TTxProgressSyntax::SetOpenDepth(int depth)
{
    // Clears the three counters before one is filled, so that a depth left from another place in
    // the text cannot survive a jump. For a range that does not nest, the given depth is dropped.
    commentDepth_ = includeDepth_ = preprocessorDepth_ = 0;
    if (range_ == rsInclude)
        includeDepth_ = depth;
    else if (range_ == rsPreprocessorBrace)
        preprocessorDepth_ = depth;
    else if (range_ == rsComment)
        commentDepth_ = depth;
}

// Resets the counters along with the range; a leftover depth would otherwise disagree with rsNone.
void TTxProgressSyntax::ClearRange()
{
    range_ = rsNone;
    commentDepth_ = includeDepth_ = preprocessorDepth_ = 0;
}

// Tells whether a packed value could have come from RangeState. rsNone with depth 1 is refused, as
// that range has no depth, while rsComment with depth 0 is accepted because a wrapped depth looks
// like that. The test against rsComment takes it as the highest range number, so a range added
// after it would be refused.
bool TTxProgressSyntax::IsKnownRange(std::uintptr_t value) const
{
    const std::uintptr_t range = value & 0xFFFF, depth = value >> 16;
    if (range == rsNone || range == rsPreprocessorLine)
        return depth == 0;
    // Where std::uintptr_t has 64 bits, the shifted depth can exceed 16 bits, which RangeState
    // does not produce.
    return range <= rsComment && depth <= 0xFFFF;
}

// Hashes the word at p and reports its length in len. Each character multiplies the running value
// by 3 and adds its own: "do" gives 3 * 4 + 15 = 27, and so does "DO". It stops at the first byte
// outside identChars_ or at the terminating 0, so it does not read past the text. A long word may
// wrap the unsigned value, which is harmless because equal words wrap alike.
unsigned TTxProgressSyntax::WordHash(const char* p, int& len) const
{
    const TTxCharValues& values = ProgressValues();
    unsigned h = 0;
    int n = 0;
    for (unsigned char c; (c = static_cast<unsigned char>(p[n])) != 0 && identChars_[c]; ++n)
        h = 3 * h + static_cast<unsigned>(values[c]);
    len = n;
    // Keeps the low ten bits, so buckets run from 0 to 1023 and keywords_ must have room for that
    // range.
    return h & 0x3FF;
}

// Sets len to the length of the whole word, found or not, and Scan moves on by it. A word in no
// list is tkIdentifier.
int TTxProgressSyntax::KeywordKind(const char* p, int& len) const
{
    // The list words are ASCII, where equal values mean equal letters regardless of case.
    const unsigned h = WordHash(p, len);
    const TTxHashEntry* e = FindHashEntry(keywords_, h, p, len, true);
    return e ? e->Kind : tkIdentifier;
}

void TTxProgressSyntax::Scan()
{
    switch (range_) {
    case rsInclude:
    case rsPreprocessorBrace:
        if (Cur() == 0) {
            tokenKind_ = tkLineEnd;
        } else {
            // The kind is read from range_ before the call, because ScanBraceReference sets range_
            // to rsNone when it meets the closing brace. The counter is passed by reference, so
            // the depth it leaves is the one RangeState stores.
            tokenKind_ = range_ == rsInclude ? tkInclude : tkPreprocessor;
            ScanBraceReference(range_ == rsInclude ? includeDepth_ : preprocessorDepth_);
        }
        return;
    case rsPreprocessorLine:
        // Only a new line ends the continuation; the line end after a continued line keeps it.
        if (pos_ == 0)
            range_ = rsNone;
        // An empty continued line ends the directive: at column 0 the range has just been cleared,
        // and nothing here sets it again. On a line with text, ScanPreprocessorLine decides anew
        // whether to continue.
        if (Cur() == 0)
            tokenKind_ = tkLineEnd;
        else
            ScanPreprocessorLine();
        return;
    case rsComment:
        if (Cur() == 0)
            tokenKind_ = tkLineEnd;
        else
            ScanComment();
        return;
    default:
        break;
    }

    const unsigned char c = Cur();
    switch (c) {
    case 0:
        tokenKind_ = tkLineEnd;
        return;
    case '"':
    case '\'':
        ++pos_;
        // The opening quote is also the closing one, so a double quote inside single quotes is
        // plain text, and the other way round.
        TakeString(static_cast<char>(c), seNone, tkString);
        return;
    case '&':
        // The whole rest of the line becomes one preprocessor token, so words, strings and
        // comments in it get no colour of their own.
        ScanPreprocessorLine();
        return;
    case '/':
        ++pos_;
        tokenKind_ = tkSymbol;
        if (Cur() == '*') {
            ++pos_;
            range_ = rsComment;
            commentDepth_ = 1;
            ScanComment();
        }
        return;
    case '{':
        ++pos_;
        // The byte after the brace decides: "{&name}" is a preprocessor reference and "{file.i}"
        // an include. Before anything else, such as a digit, the brace stands alone as unknown and
        // no range opens.
        if (Cur() == '&') {
            tokenKind_ = tkPreprocessor;
            range_ = rsPreprocessorBrace;
            // Stands for the brace already passed; ScanBraceReference counts just the braces that
            // follow.
            preprocessorDepth_ = 1;
            ScanBraceReference(preprocessorDepth_);
        } else if (IsLetter(Cur()) || Cur() == '_') {
            tokenKind_ = tkInclude;
            range_ = rsInclude;
            includeDepth_ = 1;
            ScanBraceReference(includeDepth_);
        } else {
            tokenKind_ = tkUnknown;
        }
        return;
    default:
        break;
    }
    // '/' and '&' are absent because the switch above has dealt with them.
    static const TTxCharSet symbols = CharSetOf("()*+-.:<=>@[]^");
    if (symbols[c]) {
        ++pos_;
        tokenKind_ = tkSymbol;
    } else if (c <= 32 && c != '\r' && c != '\n') {
        SkipBlanks();
        tokenKind_ = tkSpace;
    } else if (IsDigit(c)) {
        // Digits alone make a number, so 1.5 comes out as number, symbol, number, and a leading
        // minus is a symbol.
        while (IsDigit(Cur()))
            ++pos_;
        tokenKind_ = tkNumber;
    } else if (IsLetter(c) || c == '_') {
        int len = 0;
        tokenKind_ = KeywordKind(Here(), len);
        // The lookup leaves pos_ where it was, so the word is stepped over here, hyphens included:
        // "input-output" is one token.
        pos_ += len;
    } else {
        SkipUnknown();
        tokenKind_ = tkUnknown;
    }
}

// Serves a line that starts a directive as well as one that continues it.
void TTxProgressSyntax::ScanPreprocessorLine()
{
    tokenKind_ = tkPreprocessor;
    SkipToLineEnd(kResumePreprocessor);
    // A '~' as the last byte of the line carries the directive on to the next line. With a blank
    // after the '~' it does not.
    range_ = Peek(-1) == '~' ? rsPreprocessorLine : rsNone;
}

void TTxProgressSyntax::ScanComment()
{
    // A depth restored as 0 (wrapped at 16 bits) still closes at the next "*/".
    tokenKind_ = tkComment;
    int markFrom = RunMarkFrom(kResumeInRange);
    while (range_ == rsComment && Cur() != 0) {
        if (pos_ >= markFrom) [[unlikely]]
            MarkInRun(kResumeInRange, markFrom);
        if (Cur() == '*' && Peek(1) == '/') {
            pos_ += 2;
            // The test is for zero or less because a depth restored as 0 drops to -1 here; it is
            // put back to 0 so that RangeState does not pack a negative number.
            if (--commentDepth_ <= 0) {
                commentDepth_ = 0;
                range_ = rsNone;
            }
        } else if (Cur() == '/' && Peek(1) == '*') {
            pos_ += 2;
            ++commentDepth_;
        } else {
            ++pos_;
        }
    }
    NoteRunEnd(kResumeInRange);
}

// Scans to the brace that closes the reference or to the end of the line, and updates the caller's
// counter. In "{inc.i {&x}}" the depth starts at 1, rises to 2 at the inner brace, then falls to 1
// and 0, so the inner '}' does not end the reference. The token kind is left to the caller, which
// has set it already.
void TTxProgressSyntax::ScanBraceReference(int& depth)
{
    // range_ already says which reference is open; it closes at the brace that balances the first.
    int markFrom = RunMarkFrom(kResumeInRange);
    for (unsigned char c = Cur(); c != 0; c = Cur()) {
        if (pos_ >= markFrom) [[unlikely]]
            MarkInRun(kResumeInRange, markFrom);
        // Steps on before the byte is judged, so the closing brace belongs to the token.
        ++pos_;
        if (c == '{') {
            ++depth;
        } else if (c == '}' && --depth <= 0) {
            // As in ScanComment, a depth that was restored as 0 goes below zero and is put back.
            depth = 0;
            range_ = rsNone;
            return;
        }
    }
    NoteRunEnd(kResumeInRange);
}

// The text has directives, brace references, hyphenated words and a comment, and leaves no range
// open at its end.
std::string TTxProgressSyntax::SampleSourceText() const
{
    return "&scoped-define FirstChar 65\r\n"
           "&scoped-define LastChar  90\r\n"
           "\r\n"
           "def var i as int no-undo.\r\n"
           "def var s as char no-undo.\r\n"
           "\r\n"
           "function GetRandomChar returns char (input SomeValue as int):\r\n"
           "  return chr(random({&FirstChar}, {&LastChar})).\r\n"
           "end.\r\n"
           "\r\n"
           "procedure ClearString:\r\n"
           "  def input-output parameter str as char no-undo.\r\n"
           "  str = \"\".\r\n"
           "end.\r\n"
           "\r\n"
           "/* Fill the string with random characters */\r\n"
           "run ClearString(input-output s).\r\n"
           "do i = 1 to 100:\r\n"
           "  s = s + GetRandomChar(i).\r\n"
           "end.\r\n"
           "display s.";
}
