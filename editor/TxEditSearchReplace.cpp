// Search and replace over a scope of the editor's text, through the attached search engine.
#include "editor/TxEdit.h"

int TCustomTxEdit::SearchAndReplace(const std::string&, const std::string&, TTxSearchReplaceOptions) { return 0; }
