// The editor and the clipboard: copy, cut and paste in both formats, dragging text between
// editors, dropped files.
#include "editor/TxEdit.h"

void TCustomTxEdit::RunClipboardCommand(TTxEditorCommand) {}

bool TCustomTxEdit::PasteAvailableForAction() const { return false; }

void TCustomTxEdit::StartSelectionDrag() {}
