// Editor command numbers. They are fixed: the application sends some by number and the
// macro recorder stores them by name.
#pragma once
#include <cstdint>

using TTxEditorCommand = uint16_t;

enum : TTxEditorCommand {
    ecNone = 0,

    ecLeft = 1, ecRight = 2, ecUp = 3, ecDown = 4, ecWordLeft = 5, ecWordRight = 6,
    ecLineStart = 7, ecLineEnd = 8, ecPageUp = 9, ecPageDown = 10, ecPageLeft = 11,
    ecPageRight = 12, ecPageTop = 13, ecPageBottom = 14, ecEditorTop = 15, ecEditorBottom = 16,
    ecGotoXY = 17,

    // Selecting variants of the moving commands.
    ecSelection = 100,
    ecSelLeft = ecLeft + ecSelection, ecSelRight = ecRight + ecSelection,
    ecSelUp = ecUp + ecSelection, ecSelDown = ecDown + ecSelection,
    ecSelWordLeft = ecWordLeft + ecSelection, ecSelWordRight = ecWordRight + ecSelection,
    ecSelLineStart = ecLineStart + ecSelection, ecSelLineEnd = ecLineEnd + ecSelection,
    ecSelPageUp = ecPageUp + ecSelection, ecSelPageDown = ecPageDown + ecSelection,
    ecSelPageLeft = ecPageLeft + ecSelection, ecSelPageRight = ecPageRight + ecSelection,
    ecSelPageTop = ecPageTop + ecSelection, ecSelPageBottom = ecPageBottom + ecSelection,
    ecSelEditorTop = ecEditorTop + ecSelection, ecSelEditorBottom = ecEditorBottom + ecSelection,
    ecSelGotoXY = ecGotoXY + ecSelection,

    ecSelWord = 198, ecSelectAll = 199, ecCopy = 201,
    ecScrollUp = 211, ecScrollDown = 212, ecScrollLeft = 213, ecScrollRight = 214,
    ecInsertMode = 221, ecOverwriteMode = 222, ecToggleMode = 223,
    ecNormalSelect = 231, ecColumnSelect = 232, ecLineSelect = 233,
    ecMatchBracket = 250, ecCommentBlock = 251,

    ecGotoMarker0 = 301, ecGotoMarker1, ecGotoMarker2, ecGotoMarker3, ecGotoMarker4,
    ecGotoMarker5, ecGotoMarker6, ecGotoMarker7, ecGotoMarker8, ecGotoMarker9,
    ecSetMarker0 = 351, ecSetMarker1, ecSetMarker2, ecSetMarker3, ecSetMarker4,
    ecSetMarker5, ecSetMarker6, ecSetMarker7, ecSetMarker8, ecSetMarker9,

    // Sent by the editor itself when it gains or loses the focus; they have no name.
    ecFocusGained = 480, ecFocusLost = 481,
    ecContextHelp = 490,

    ecDeleteLastChar = 501, ecDeleteChar = 502, ecDeleteWord = 503, ecDeleteLastWord = 504,
    ecDeleteBOL = 505, ecDeleteEOL = 506, ecDeleteLine = 507, ecClearAll = 508,
    ecLineBreak = 509, ecInsertLine = 510, ecChar = 511,
    ecImeStr = 550,

    ecUndo = 601, ecRedo = 602, ecCut = 603, ecPaste = 604,
    ecBlockIndent = 610, ecBlockUnindent = 611, ecTab = 612, ecShiftTab = 613,
    ecUpperCase = 620, ecLowerCase = 621, ecToggleCase = 622, ecTitleCase = 623,
    ecUpperCaseBlock = 625, ecLowerCaseBlock = 626, ecToggleCaseBlock = 627,
    ecString = 630,
    ecAutoCompletion = 650,

    // From here on user commands, which the editor never executes itself.
    ecUserFirst = 1001,
};
