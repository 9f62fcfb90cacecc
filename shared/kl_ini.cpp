// Settings file: its place, and values kept intact over the INI store's quote rule.
#include "shared/kl_ini.h"
#include "platform/Exception.h"
#include "platform/FileColumns.h"
#include "platform/FileTrust.h"
#include "platform/PathNames.h"
#include "platform/RegularFile.h"
#include "shared/kl_msgbx.h"
#include "shared/kl_utils.h"
#include <QApplication>
#include <QCoreApplication>
#include <QFile>
#include <QSet>
#include <QTimer>
#include <cerrno>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

namespace {
std::string& ProgramPathOverride()
{
    static std::string path;
    return path;
}

// Creates the folder with mode 0700 when it is missing (not the folders above it: a home that
// does not exist is no place to start one); true when it is a folder.
bool MakePrivateFolder(const std::string& path)
{
    if (!IsFolder(path) && ::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST)
        return false;
    return IsFolder(path);
}

// A file that exists is trusted by itself, a missing one by the folder it would be made in.
TTrustResult PlaceTrust(const std::string& fileName)
{
    TTrustResult file = FileTrust(fileName);
    return file.trust == TTrust::Missing ? FolderTrust(FolderNameOf(fileName)) : file;
}

const char* const kThisRunOnly = " Die Einstellungen gelten nur für diesen Programmlauf und werden nicht gespeichert.";

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// Longer than four characters, with two double quotes at each end.
bool IsDoublyQuoted(const std::string& v)
{
    return v.size() > 4 && v.compare(0, 2, "\"\"") == 0 && v.compare(v.size() - 2, 2, "\"\"") == 0;
}
} // namespace

std::string TkvIniFile::ProgramPath()
{
    if (!ProgramPathOverride().empty())
        return ProgramPathOverride();
    if (QCoreApplication::instance())
        return QCoreApplication::applicationFilePath().toStdString();
    char buf[4096];
    ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
    return n > 0 ? std::string(buf, static_cast<std::size_t>(n)) : std::string("tessivo");
}

void TkvIniFile::SetProgramPathForTest(const std::string& path) { ProgramPathOverride() = path; }

std::string TkvIniFile::UserConfigFolder()
{
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    if (xdg && xdg[0] == '/')
        return xdg;
    const char* home = std::getenv("HOME");
    return home && home[0] ? JoinPath(home, ".config") : std::string();
}

// Settings never lie where another user could plant them: a folder or file that is not the user's
// own (or root's) or that others may write is not used, and without such a place the settings
// are kept for this run only (an empty file name) rather than in a shared folder.
TkvIniFile::Location TkvIniFile::Locate(const std::string& fileName, int flags)
{
    Location loc{flags & lfProgramName ? WithoutExtension(ProgramPath()) + ".ini" : fileName, {}};
    QString problem; // why the per-user folder is not used
    if (flags & lfPerUser) {
        const std::string appData = UserConfigFolder();
        const std::string folder = appData.empty() ? std::string() : JoinPath(appData, "kelvra");
        // A new account has no configuration folder yet: both are made private, as desktops make them.
        if (appData.empty()) {
            problem = QString::fromUtf8("Es ist kein persönlicher Ordner für die Einstellungen bekannt.");
        } else if (!MakePrivateFolder(appData) || !MakePrivateFolder(folder)) {
            problem = QString::fromUtf8("Der Ordner \"%1\" für die Einstellungen kann nicht angelegt werden.")
                          .arg(FileNameToQString(folder));
        } else if (TTrustResult trust = FolderTrust(folder); !trust.Trusted()) {
            problem = RefusedText(TTrustedUse::SettingsFolder, folder, trust);
        } else {
            loc.fileName = JoinPath(folder, BaseNameOf(loc.fileName));
        }
        if (!problem.isEmpty()) {
            // Beside the program only where that folder is the user's own.
            const TTrustResult beside = PlaceTrust(loc.fileName);
            if (!beside.Trusted() || ::access(FolderNameOf(loc.fileName).c_str(), W_OK) != 0) {
                loc.message = problem + QString::fromUtf8(kThisRunOnly);
                loc.fileName.clear();
                return loc;
            }
            // Without a home the file beside the program is the rule, not a fallback.
            if (!appData.empty())
                loc.message = problem + QString::fromUtf8(" Die Einstellungen werden in \"%1\" gespeichert.")
                                            .arg(FileNameToQString(loc.fileName));
            return loc;
        }
    }
    const TTrustResult trust = PlaceTrust(loc.fileName);
    if (!trust.Trusted()) {
        // A file that is there is told of; a missing one in a folder of others is simply not made.
        if (FileTrust(loc.fileName).trust != TTrust::Missing)
            loc.message = RefusedText(TTrustedUse::Settings, loc.fileName, trust) + QString::fromUtf8(kThisRunOnly);
        loc.fileName.clear();
    }
    return loc;
}

TkvIniFile::TkvIniFile(const std::string& fileName, int flags) : TkvIniFile(Locate(fileName, flags)) {}

TkvIniFile::TkvIniFile(Location location)
    : TIniFile(SharedStore(location.fileName)), locationMessage_(std::move(location.message))
{
    SetWriteThrough(true);
    if (!locationMessage_.isEmpty())
        ShowSettingsMessage(locationMessage_);
    if (!ReadError().empty())
        ShowSettingsMessage(QString::fromUtf8(ReadError().c_str()) +
                            QString::fromUtf8(" Die Einstellungen werden nicht gespeichert, damit die Datei "
                                              "erhalten bleibt."));
}

void TkvIniFile::ShowSettingsMessage(const QString& message)
{
    // Once per run, and only when the event loop runs: the program entry and the main window
    // each open the settings, and no box may come up before there is a window to own it.
    static QSet<QString> shown;
    if (shown.contains(message) || !qobject_cast<QApplication*>(QCoreApplication::instance()))
        return;
    shown.insert(message);
    QTimer::singleShot(0, QCoreApplication::instance(),
                       [message] { ShowMessageBox("Einstellungen", message, mkWarning, {bnOk}); });
}

std::unique_ptr<TkvIniFile> TkvIniFile::Create(bool perUser)
{
    return std::make_unique<TkvIniFile>(std::string(), perUser ? lfProgramName | lfPerUser : lfProgramName);
}

std::unique_ptr<TkvIniFile> TkvIniFile::CreateBySetting(std::string_view section, std::string_view ident, bool def)
{
    bool perUser = Create(false)->ReadBool(section, ident, def);
    return Create(perUser);
}

void TkvIniFile::WriteString(std::string_view section, std::string_view key, const std::string& value)
{
    bool enclosed = value.size() >= 2 && value.front() == '"' && value.back() == '"';
    bool padded = !value.empty() && (IsBlank(value.front()) || IsBlank(value.back()));
    // The store removes one pair of quotes and ReadString one more from a doubly quoted value,
    // so such a value needs two pairs to come back as written.
    std::string stored = enclosed || padded ? "\"" + value + "\"" : value;
    if (IsDoublyQuoted(value))
        stored = "\"" + stored + "\"";
    TIniFile::WriteString(section, key, stored);
}

std::string TkvIniFile::ReadString(std::string_view section, std::string_view key, const std::string& def) const
{
    std::string value = TIniFile::ReadString(section, key, def);
    return IsDoublyQuoted(value) ? value.substr(1, value.size() - 2) : value;
}
