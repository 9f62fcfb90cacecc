// The main window's part of the script editor: the frame on its multipanel page.
#include "app/window/vy_main.h"
#include "app/window/vy_mainActions.h"
#include "app/script/vy_scred.h"
#include "shared/kl_ini.h"

void TwTessivoMain::CreateScriptEditor()
{
    frScriptEditor = new TfrScriptEditor(tsScriptEditor);
    SetPageContent(tsScriptEditor, frScriptEditor);
    SetScriptActions(frScriptEditor->acScriptExecute, frScriptEditor->acScriptNew, frScriptEditor->acScriptOpen,
                     frScriptEditor->acScriptSave);
    frScriptEditor->LoadSettings(*fSettings);
}
