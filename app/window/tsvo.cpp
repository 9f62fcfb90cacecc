// Program entry: the application object, the single-instance channel, the highlighter registry and
// the main window.
#include "app/window/tsvo.h"
#include "app/window/vy_main.h"
#include "app/documents/vy_tabs.h"
#include "app/options/vy_settings.h"
#include "app/vy_syn.h"
#include "platform/AtomicFile.h"
#include "platform/Exception.h"
#include "platform/ScopeGuard.h"
#include "platform/SingleInstance.h"
#include "shared/kl_ini.h"
#include "shared/kl_lang.h"
#include "shared/kl_msgbx.h"
#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <cerrno>
#include <cstdio>
#include <memory>
#include <unistd.h>

namespace {

void ShowException(const std::string& message)
{
    QMessageBox::critical(QApplication::activeWindow(), "tessivo", QString::fromUtf8(message.c_str()));
}

void Warn(const std::string& message) { std::fprintf(stderr, "tessivo: %s\n", message.c_str()); }

// Names handed over before the main window exists wait for it.
std::vector<std::vector<std::string>> earlyNames;

void ReceiveNames(const std::vector<std::string>& names)
{
    if (wTessivoMain)
        wTessivoMain->OpenParams(names);
    else
        earlyNames.push_back(names);
}

// Tables and projects open in their own way: an early read as text would only hold memory.
bool OpensAsText(const std::string& name)
{
    const QString suffix = QFileInfo(QFile::decodeName(name.c_str())).suffix().toUpper();
    return suffix != "DBF" && suffix != "VYJ";
}

// The settings file, read before the program's module (which keeps it later) exists.
std::unique_ptr<TkvIniFile> UserSettingsFile()
{
    return TkvIniFile::CreateBySetting(vy_settings::settings::Userspecific.section,
                                       vy_settings::settings::Userspecific.ident,
                                       vy_settings::settings::Userspecific.def);
}

void StartEarlyLoad(const std::vector<std::string>& args)
{
    const std::vector<std::string> names = CommandLineNames(args);
    if (names.empty())
        return;
    // The lines are measured with the tab width of the tab that takes them.
    const int tabWidth = vy_settings::ReadSetting(*UserSettingsFile(), vy_settings::editor::TabWidth);
    const std::string folder = CurrentFolder();
    for (const std::string& name : names)
        if (OpensAsText(name) && TEditorTabSheet::StartEarlyLoad(ExpandFileName(name, folder), tabWidth))
            return;
}

bool SingleInstanceWanted()
{
    return vy_settings::ReadSetting(*UserSettingsFile(), vy_settings::options::SingleInstance);
}

int RunApplication(const std::vector<std::string>& args, TSingleInstanceServer* server)
{
    if (server)
        server->OnNames = ReceiveNames;
    int result = 1;
    // The first big file of the command line is read while the window is made (unless that
    // began already); what no tab takes by the end of the start-up opens is dropped.
    StartEarlyLoad(args);
    try {
        // The registry first: creating the main window reads its lists.
        std::unique_ptr<TdmEditModule> module = std::make_unique<TdmEditModule>();
        std::unique_ptr<TwTessivoMain> window = std::make_unique<TwTessivoMain>();
        window->show();
        // A start-up file that fails is reported and the program goes on; the window then
        // leaves the stored session alone at exit.
        RunReportingFailures([&] { window->OpenStartupFiles(args); });
        for (const auto& names : earlyNames)
            window->OpenParams(names);
        earlyNames.clear();
        TEditorTabSheet::DropEarlyLoad();
        result = QApplication::exec();
        if (server)
            server->OnNames = nullptr;
        window.reset();
        module.reset();
    } catch (const std::exception& e) {
        ShowException(e.what());
    }
    if (server)
        server->OnNames = nullptr;
    return result;
}

} // namespace

std::string CurrentFolder()
{
    std::string buf(4096, '\0');
    while (!getcwd(buf.data(), buf.size())) {
        if (errno != ERANGE)
            return "/";
        buf.resize(buf.size() * 2);
    }
    buf.resize(std::char_traits<char>::length(buf.c_str()));
    return buf;
}

std::string ExpandFileName(const std::string& name, const std::string& folder)
{
    if (name.empty())
        return {};
    const std::string path = name[0] == '/' ? name : folder + "/" + name;
    std::vector<std::string> parts;
    size_t pos = 0;
    while (pos <= path.size()) {
        size_t end = path.find('/', pos);
        if (end == std::string::npos)
            end = path.size();
        std::string part = path.substr(pos, end - pos);
        if (part == "..") {
            if (!parts.empty())
                parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.push_back(std::move(part));
        }
        pos = end + 1;
    }
    std::string result;
    for (const auto& part : parts)
        result += "/" + part;
    return result.empty() ? "/" : result;
}

std::vector<std::string> CommandLineNames(const std::vector<std::string>& args)
{
    std::vector<std::string> names;
    bool switches = true;
    for (const auto& arg : args) {
        if (switches && arg == "--")
            switches = false;
        else if (!arg.empty() && !(switches && arg.size() > 1 && arg[0] == '-'))
            names.push_back(arg);
    }
    return names;
}

std::vector<std::string> HandedOverNames(const std::vector<std::string>& args, const std::string& folder)
{
    std::vector<std::string> names = CommandLineNames(args);
    for (auto& name : names)
        name = ExpandFileName(name, folder);
    return names;
}

bool StartSingleInstance(const std::vector<std::string>& args, int& exitCode)
{
    exitCode = 0;
    if (!SingleInstanceWanted())
        return true;
    std::string error;
    const std::string folder = SingleInstance::ChannelFolder(&error);
    if (folder.empty()) {
        // A start from the desktop has no terminal to read stderr on.
        Warn(error);
        ShowMessageBox(QString::fromUtf8("Weitere Programmstarts öffnen eigene Fenster."),
                       QString::fromUtf8("%1\n\nÜber diesen Ordner reichen weitere Starts ihre Dateien an die "
                                         "laufende Instanz weiter; einem fremden oder offenen Ordner traut das "
                                         "Programm nicht. Diese Instanz läuft für sich allein.")
                           .arg(QString::fromUtf8(error.c_str())),
                       mkWarning, {bnOk});
        return true;
    }
    TSingleInstanceServer server(folder);
    if (!server.Lock()) {
        const std::vector<std::string> names = HandedOverNames(args, CurrentFolder());
        switch (SingleInstance::SendNames(folder, names)) {
        case SingleInstance::TSendResult::Delivered:
            return false;
        case SingleInstance::TSendResult::HandedOver:
            Warn(names.empty() ? "Die laufende Instanz antwortet gerade nicht."
                               : "Die laufende Instanz antwortet gerade nicht. Die Dateien wurden ihr übergeben "
                                 "und werden geöffnet, sobald sie wieder antwortet.");
            return false;
        case SingleInstance::TSendResult::NoAnswer:
            Warn("Die laufende Instanz hat nicht geantwortet; die Dateien wurden ihr nicht übergeben.");
            exitCode = 1;
            return false;
        case SingleInstance::TSendResult::Busy:
            // All its connections taken the whole time; one that ended meanwhile leaves the
            // lock to us. Running beside it would write the session twice.
            if (server.Lock())
                break;
            Warn("Die laufende Instanz nimmt zurzeit keine Verbindung an; die Dateien wurden ihr nicht übergeben.");
            exitCode = 1;
            return false;
        case SingleInstance::TSendResult::NoServer:
            // The holder of the lock never listened or is ending: become the first if it is
            // gone, else run beside it rather than lose the files.
            if (!server.Lock())
                return true;
            break;
        }
    }
    if (!server.Listen())
        Warn("Der Kanal für weitere Programmstarts kann nicht geöffnet werden.");
    exitCode = RunApplication(args, &server);
    return false;
}

int ProgramMain(int argc, char** argv)
{
    IgnoreWriteSignals();
    // Without a first instance to hand the names to, the first big file of the command line is
    // read while the application is made too. Qt's own options are still among the arguments
    // here: a value of one that names no big file starts nothing, and an early load no tab takes
    // is dropped. With one, a start that hands its names over would only pay for the read.
    if (!SingleInstanceWanted())
        StartEarlyLoad(std::vector<std::string>(argv + 1, argv + argc));
    TScopeGuard dropEarlyLoad([] { TEditorTabSheet::DropEarlyLoad(); });
    QApplication app(argc, argv);
    KvStartUserInterface();   // German Qt texts and locale, the program icon
    QApplication::setApplicationName("tessivo");
    SetApplicationExceptionHandler(ShowException);
    // QApplication took its own options out of argv; the rest are ours, byte for byte.
    const std::vector<std::string> args(argv + 1, argv + argc);
    int exitCode = 0;
    if (!StartSingleInstance(args, exitCode))
        return exitCode;
    return RunApplication(args, nullptr);
}
