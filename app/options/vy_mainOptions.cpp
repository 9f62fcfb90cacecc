// "&Einstellungen...": the options dialog, and its settings applied to the open editor tabs.
#include "app/window/vy_main.h"

#include "app/options/vy_opt.h"
#include "app/panels/vy_fman.h"
#include "app/options/vy_settings.h"
#include "app/documents/vy_tabs.h"
#include "shared/jxTBXPageControl.h"
#include "shared/kl_ini.h"

void TwTessivoMain::OptionsCommand()
{
    TwOptions dialog(this, Settings(), Favourites() ? &Favourites()->LoadSavePlugIns() : nullptr);
    if (!dialog.Execute())
        return;
    // The plug-ins confirmed reach their file now too; a failure there still leaves the
    // settings applied.
    RunReportingFailures([this] { SaveFavourites(); });
    for (int i = 0; i < pcEditor->PageCount(); ++i) {
        if (TEditorTabSheet* sheet = EditorSheet(i))
            sheet->Editor()->ApplySettings();
        else if (auto* browser = dynamic_cast<TFileManagerTabSheet*>(pcEditor->Pages(i)))
            browser->Frame()->ApplySettings();
    }
    SetExtendedSearch(ReadSetting(*Settings(), vy_settings::options::ExtendedSearch));
}
