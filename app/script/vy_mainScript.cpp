// The main window's part of the script editor: the frame on its multipanel page.
#include "vy_main.h"
#include "vy_mainActions.h"
#include "vy_scred.h"
#include "shared/kl_ini.h"

void TwTessivoMain::CreateScriptEditor()
{
    frScriptEditor = new TfrScriptEditor(tsScriptEditor);
    SetPageContent(tsScriptEditor, frScriptEditor);
    SetScriptActions(frScriptEditor->acScriptExecute, frScriptEditor->acScriptNew, frScriptEditor->acScriptOpen,
                     frScriptEditor->acScriptSave);
    frScriptEditor->LoadSettings(*fSettings);
}
