// Opening the names of the command line and of a second start.
#include "app/window/tsvo.h"
#include "app/window/vy_main.h"
#include "app/documents/vy_tabs.h"
#include "app/options/vy_settings.h"
#include "platform/Exception.h"
#include "platform/FileColumns.h"
#include "platform/PathNames.h"
#include "platform/ScopeGuard.h"
#include "shared/jxTBXPageControl.h"
#include "shared/kl_ini.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <QWindow>
#include <sys/stat.h>

using namespace vy_settings;

void TwTessivoMain::OpenStartupFiles(const std::vector<std::string>& args)
{
    // Until this returns the session in the settings is not yet (fully) in the tabs: writing
    // the tabs back then would lose it.
    fStartupPending = true;
    const std::vector<std::string> names = CommandLineNames(args);
    OpenFileList(names, true);
    // The session's tabs come after the named files, which stay in front: what the user types
    // goes into the file named, not into the one the last session left active.
    TjxTBXTabSheet* named = names.empty() ? nullptr : pcEditor->ActivePage();
    if (TEditorTabSheet* sheet = ActiveEditorSheet(); named && sheet && IsUntitledPlaceholder(sheet))
        named = nullptr;
    if (ReadSetting(*fSettings, options::SaveDesktop)) {
        fKeptFromReuse = named ? ActiveEditorSheet() : nullptr;
        TScopeGuard reusable([this] { fKeptFromReuse = nullptr; });
        LoadSession("", false);
    }
    if (named && pcEditor->IndexOf(named) >= 0)
        pcEditor->SetActivePage(named);
    fStartupPending = false;
}

namespace {

// A project file by its extension in any case (ASCII only, as the extension compared is).
bool IsProjectName(const std::string& name)
{
    std::string extension = ExtensionOf(name);
    for (char& c : extension)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return extension == ".vyj";
}

} // namespace

// Names stay bytes from the command line or the channel to the system calls; only the messages
// decode them.
void TwTessivoMain::OpenListEntry(TOpenRequest& request, size_t index)
{
    const std::string& entry = request.names[index];
    if (entry.empty())
        return;
    const std::string name = ExpandFileName(entry, request.folder);
    const QString shown = FileNameToQString(name);
    struct stat st {};
    const bool exists = ::stat(name.c_str(), &st) == 0;
    if (exists && S_ISREG(st.st_mode)) {
        // One file that cannot be read is reported; the others still open.
        try {
            if (IsProjectName(name))
                OpenProjectFile(name);
            else
                OpenFile(name, false);
        } catch (const std::exception& e) {
            AddMessage(QString::fromUtf8(e.what()));
        }
    } else if (exists && S_ISDIR(st.st_mode) && index == 0) {
        request.startFolder = name;
    } else if (exists && !S_ISDIR(st.st_mode)) {
        // A pipe or device would block the whole-file read.
        AddMessage(QString::fromUtf8("Datei \"%1\" ist keine reguläre Datei.").arg(shown));
    } else {
        AddMessage(QString::fromUtf8("Datei \"%1\" existiert nicht.").arg(shown));
    }
}

bool TwTessivoMain::OpenFileStep(TOpenRequest& request, bool stepwise)
{
    const size_t count = request.names.size();
    if (request.next < count && IsProjectName(request.names[request.next])) {
        // Opening a project may ask about the open one: not while the tabs are mid-update.
        OpenListEntry(request, request.next++);
    } else if (request.next < count) {
        QElapsedTimer clock;
        clock.start();
        OpenTogether([&] {
            int opened = 0;
            while (request.next < count && !IsProjectName(request.names[request.next])) {
                if (stepwise && opened > 0 && (opened >= OpenStepFiles || clock.elapsed() >= OpenStepMs))
                    break;
                OpenListEntry(request, request.next++);
                ++opened;
            }
        });
    }
    if (request.next < count)
        return true;
    if (request.atStartup && request.startFolder.empty())
        request.startFolder = CurrentFolder();
    if (!request.startFolder.empty()) {
        dOpen->InitialDir = request.startFolder;
        BrowseFolderTree(request.startFolder);
    }
    return false;
}

void TwTessivoMain::OpenFileList(const std::vector<std::string>& names, bool atStartup)
{
    TOpenRequest request{names, CurrentFolder(), atStartup, 0, {}};
    {
        const bool nested = std::exchange(fOpeningNames, true);
        TScopeGuard endOpening([this, nested] { fOpeningNames = nested; });
        while (OpenFileStep(request, false)) {
        }
    }
    if (!fOpenQueue.empty())
        ScheduleOpenStep(0);
}

// Names opened inside a modal dialog's loop would open behind it, and its caller may still
// hold pointers to the tabs; they wait until it closes.
void TwTessivoMain::OpenParams(const std::vector<std::string>& names)
{
    if (isMinimized())
        showNormal();
    raise();
    activateWindow();
    // An open modal dialog stays in front of the window: under it, the window looked frozen.
    if (QWindow* modal = QGuiApplication::modalWindow(); modal && modal != windowHandle()) {
        modal->raise();
        modal->requestActivate();
    }
    if (fDestroyed)
        return;
    fOpenQueue.push_back(TOpenRequest{names, CurrentFolder(), false, 0, {}});
    FlushPendingParams();
}

size_t TwTessivoMain::PendingOpenNames() const
{
    size_t n = 0;
    for (const TOpenRequest& request : fOpenQueue)
        n += request.names.size() - request.next;
    return n;
}

void TwTessivoMain::ScheduleOpenStep(int delayMs)
{
    if (fOpenStepPosted)
        return;
    fOpenStepPosted = true;
    QTimer::singleShot(delayMs, this, [this] {
        fOpenStepPosted = false;
        FlushPendingParams();
    });
}

// One step of the oldest request; the event loop runs (and paints) before the next one. A step
// that is already running (a dialog's loop inside it) picks up what arrived when it ends.
void TwTessivoMain::FlushPendingParams()
{
    if (fOpenQueue.empty() || fOpeningNames || fDestroyed)
        return;
    if (QApplication::activeModalWidget() || QApplication::activePopupWidget()) {
        ScheduleOpenStep(200);
        return;
    }
    // Taken out while it opens: what runs meanwhile may queue more.
    TOpenRequest request = std::move(fOpenQueue.front());
    fOpenQueue.pop_front();
    fOpeningNames = true;
    RunReportingFailures([&] { OpenFileStep(request, true); });
    fOpeningNames = false;
    if (request.next < request.names.size() && !fDestroyed)
        fOpenQueue.push_front(std::move(request));
    if (!fOpenQueue.empty())
        ScheduleOpenStep(0);
}
