// Every editor header in one translation unit: catches duplicate definitions between units.
#include "editor/TxEditExport.h"
#include "editor/TxEditHighlighter.h"
#include "editor/TxEditKbdHandler.h"
#include "editor/TxEditKeyCmds.h"
#include "editor/TxEditMiscClasses.h"
#include "editor/TxEditPlugins.h"
#include "editor/TxEditPrint.h"
#include "editor/TxEditPrintHeaderFooter.h"
#include "editor/TxEditPrintMargins.h"
#include "editor/TxEditPrintPreview.h"
#include "editor/TxEditPrintTypes.h"
#include "editor/TxEditPrinterInfo.h"
#include "editor/TxEditSearch.h"
#include "editor/TxEditTypes.h"
#include "editor/TxExportHTML.h"
#include "editor/TxExportRTF.h"
#include "editor/TxHighlighterHashEntries.h"
#include "editor/TxMacroRecorder.h"
#include "editor/TxTextDrawer.h"
#include <gtest/gtest.h>

// Does its work at build time: the headers above must compile one after another in a single unit,
// so a name that clashes or a type defined twice stops the build. The body has nothing left to
// check and simply succeeds.
TEST(HeadersTogether, Compile) { SUCCEED(); }
