// Sessions: the open named editor tabs with hex switch, caret and bookmarks, in [Tabs] of the
// settings file or of a ".vyd" session file.
#include "app/window/vy_main.h"
#include "app/options/vy_settings.h"
#include "app/documents/vy_tabs.h"
#include "platform/IniFile.h"
#include "shared/jxTBXPageControl.h"
#include "shared/kl_ini.h"

#include <cstdlib>
#include <memory>
#include <unordered_set>
#include <sys/stat.h>

using namespace vy_settings;

namespace {

// The name with links and "." / ".." resolved, by the file system's bytes; the name itself when
// it cannot be resolved.
std::string CanonicalName(const std::string& fileName)
{
    std::unique_ptr<char, decltype(&std::free)> resolved(::realpath(fileName.c_str(), nullptr), &std::free);
    return resolved ? std::string(resolved.get()) : fileName;
}

bool IsFile(const std::string& fileName)
{
    struct stat st {};
    return ::stat(fileName.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

} // namespace

void TwTessivoMain::SaveSession(const std::string& fileName)
{
    std::unique_ptr<TIniFile> own;
    if (!fileName.empty())
        own = std::make_unique<TIniFile>(fileName);
    TIniFile& ini = own ? *own : *fSettings;
    ini.Batch([&] {
        ini.EraseSection(secTabs);
        WriteSetting(ini, TabsCount, 0);
        int n = 0;
        for (int i = 0; i < pcEditor->PageCount(); ++i) {
            TEditorTabSheet* sheet = EditorSheet(i);
            if (!sheet || sheet->FileName().empty())
                continue;
            if (i == pcEditor->ActivePageIndex())
                WriteSetting(ini, TabsActive, n);
            TSessionEntry entry;
            entry.fileName = sheet->FileName();
            entry.hex = sheet->HexMode();
            if (!entry.hex) {
                TCustomTxEdit* edit = sheet->Editor();
                entry.line = edit->CaretLine();
                entry.column = edit->CaretChar();
                for (int k = 0; k < kSessionBookmarks; ++k) {
                    int x = 0, y = 0;
                    if (edit->FindBookmark(k, x, y))
                        entry.bookmarks[k] = {true, x, y};
                }
            }
            WriteSessionEntry(ini, n, entry);
            ++n;
        }
        WriteSetting(ini, TabsCount, n);
    });
    if (own)
        own->UpdateFile();
}

void TwTessivoMain::LoadSession(const std::string& fileName, bool closeAll)
{
    std::unique_ptr<TIniFile> own;
    if (!fileName.empty()) {
        own = std::make_unique<TIniFile>(fileName);
        // A pipe or unreadable file restores nothing, and says why.
        if (!own->ReadError().empty()) {
            AddMessage(QString::fromUtf8(own->ReadError().c_str()));
            return;
        }
    }
    const TIniFile& ini = own ? *own : *fSettings;
    // A count from a damaged or hostile file must not keep the start busy: reading never goes
    // past the cap. An entry without a name (a gap) is skipped and the ones after it still come.
    const int count = std::min(ReadSetting(ini, TabsCount), kMaxSessionTabs);
    const int active = ReadSetting(ini, TabsActive);
    bool closedAll = false;
    if (closeAll && count > 0)
        closedAll = CloseAll();
    TEditorTabSheet* activate = nullptr;
    int restored = 0;
    // The files open already, resolved once rather than once per entry.
    std::unordered_set<std::string> open;
    for (int p = 0; p < pcEditor->PageCount(); ++p)
        if (TEditorTabSheet* sheet = EditorSheet(p); sheet && !sheet->FileName().empty())
            open.insert(CanonicalName(sheet->FileName()));
    for (int i = 0; i < count; ++i) {
        if (!ini.ValueExists(secTabs, SessionKey(i, "Filename")))
            continue;
        const TSessionEntry entry = ReadSessionEntry(ini, i);
        if (entry.fileName.empty() || !IsFile(entry.fileName))
            continue;
        const std::string key = CanonicalName(entry.fileName);
        if (open.count(key))
            continue;
        // A file that cannot be read is reported; the rest of the session still comes back.
        TEditorTabSheet* sheet = nullptr;
        TEditorTabSheet* const before = ActiveEditorSheet();
        const std::string beforeName = before ? before->FileName() : std::string();
        try {
            sheet = OpenInEditorTab(entry.fileName, entry.hex);
        } catch (const std::exception& e) {
            AddMessage(QString::fromUtf8(e.what()));
        }
        if (!sheet)
            continue;
        // An empty file's tab that took this entry no longer shows that file.
        if (sheet == before && !beforeName.empty())
            open.erase(CanonicalName(beforeName));
        open.insert(CanonicalName(sheet->FileName()));
        ++restored;
        if (!entry.hex) {
            TCustomTxEdit* edit = sheet->Editor();
            for (int k = 0; k < kSessionBookmarks; ++k)
                if (entry.bookmarks[k].set)
                    edit->PlaceBookmark(k, entry.bookmarks[k].x, entry.bookmarks[k].y);
            edit->SetCaretPosition(TBufferCoord{entry.column, entry.line});
        }
        if (!activate || i == active)
            activate = sheet;
    }
    if (activate)
        pcEditor->SetActivePage(activate);
    // The untitled placeholder Close All left goes when the restored files did not take its place.
    if (closedAll && std::max(1, restored) < pcEditor->PageCount()) {
        TEditorTabSheet* first = EditorSheet(0);
        if (IsUntitledPlaceholder(first) && first != activate) {
            first->SetPageControl(nullptr);
            delete first;
        }
    }
    UpdateActionStates();
}
