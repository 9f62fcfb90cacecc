// Opening the names of the command line and of a second start.
#include "app/window/tsvo.h"
#include "app/window/vy_main.h"
#include "app/options/vy_settings.h"
#include "platform/Exception.h"
#include "shared/kl_ini.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QTimer>

using namespace vy_settings;

void TwTessivoMain::OpenStartupFiles(const std::vector<std::string>& args)
{
    OpenFileList(CommandLineNames(args), true);
    if (ReadSetting(*fSettings, options::SaveDesktop))
        LoadSession("", false);
}

void TwTessivoMain::OpenFileList(const std::vector<std::string>& names, bool atStartup)
{
    std::string startFolder;
    for (size_t i = 0; i < names.size(); ++i) {
        if (names[i].empty())
            continue;
        const QFileInfo info(QDir::current().absoluteFilePath(QFile::decodeName(names[i].c_str())));
        const QString absolute = QDir::cleanPath(info.absoluteFilePath());
        const std::string name = QFile::encodeName(absolute).toStdString();
        if (info.isFile()) {
            if (info.suffix().toLower() == "vyj")
                OpenProjectFile(name);
            else
                OpenFile(name, false);
        } else if (info.isDir() && i == 0) {
            startFolder = name;
        } else if (info.exists() && !info.isDir()) {
            // A pipe or device would block the whole-file read.
            AddMessage(QString::fromUtf8("Datei \"%1\" ist keine reguläre Datei.").arg(absolute));
        } else {
            AddMessage(QString::fromUtf8("Datei \"%1\" existiert nicht.").arg(absolute));
        }
    }
    if (atStartup && startFolder.empty())
        startFolder = QFile::encodeName(QDir::currentPath()).toStdString();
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
