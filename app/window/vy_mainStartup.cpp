// Opening the names of the command line and of a second start.
#include "app/window/tsvo.h"
#include "app/window/vy_main.h"
#include "app/options/vy_settings.h"
#include "platform/Exception.h"
#include "shared/kl_ini.h"

#include <QApplication>
#include <QFile>
#include <QTimer>
#include <sys/stat.h>

using namespace vy_settings;

void TwTessivoMain::OpenStartupFiles(const std::vector<std::string>& args)
{
    // Until this returns the session in the settings is not yet (fully) in the tabs: writing
    // the tabs back then would lose it.
    fStartupPending = true;
    OpenFileList(CommandLineNames(args), true);
    if (ReadSetting(*fSettings, options::SaveDesktop))
        LoadSession("", false);
    fStartupPending = false;
}

namespace {

// The extension of a byte name, lower-cased (ASCII only, as the extensions compared are).
std::string LowerSuffix(const std::string& name)
{
    const size_t slash = name.rfind('/');
    const size_t dot = name.rfind('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return {};
    std::string suffix = name.substr(dot + 1);
    for (char& c : suffix)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return suffix;
}

} // namespace

// Names stay bytes from the command line or the channel to the system calls; only the messages
// decode them.
void TwTessivoMain::OpenFileList(const std::vector<std::string>& names, bool atStartup)
{
    std::string startFolder;
    const std::string current = CurrentFolder();
    for (size_t i = 0; i < names.size(); ++i) {
        if (names[i].empty())
            continue;
        const std::string name = ExpandFileName(names[i], current);
        const QString shown = QFile::decodeName(name.c_str());
        struct stat st {};
        const bool exists = ::stat(name.c_str(), &st) == 0;
        if (exists && S_ISREG(st.st_mode)) {
            // One file that cannot be read is reported; the others still open.
            try {
                if (LowerSuffix(name) == "vyj")
                    OpenProjectFile(name);
                else
                    OpenFile(name, false);
            } catch (const std::exception& e) {
                AddMessage(QString::fromUtf8(e.what()));
            }
        } else if (exists && S_ISDIR(st.st_mode) && i == 0) {
            startFolder = name;
        } else if (exists && !S_ISDIR(st.st_mode)) {
            // A pipe or device would block the whole-file read.
            AddMessage(QString::fromUtf8("Datei \"%1\" ist keine reguläre Datei.").arg(shown));
        } else {
            AddMessage(QString::fromUtf8("Datei \"%1\" existiert nicht.").arg(shown));
        }
    }
    if (atStartup && startFolder.empty())
        startFolder = current;
    if (!startFolder.empty()) {
        dOpen->InitialDir = startFolder;
        BrowseFolderTree(startFolder);
    }
}

// Names opened inside a modal dialog's loop would open behind it, and its caller may still
// hold pointers to the tabs; they wait until it closes.
void TwTessivoMain::OpenParams(const std::vector<std::string>& names)
{
    if (isMinimized())
        showNormal();
    raise();
    activateWindow();
    fPendingParams.insert(fPendingParams.end(), names.begin(), names.end());
    FlushPendingParams();
}

void TwTessivoMain::FlushPendingParams()
{
    if (fPendingParams.empty())
        return;
    if (QApplication::activeModalWidget() || QApplication::activePopupWidget()) {
        QTimer::singleShot(200, this, [this] { FlushPendingParams(); });
        return;
    }
    std::vector<std::string> names;
    names.swap(fPendingParams);
    RunReportingFailures([&] { OpenFileList(names, false); });
}
