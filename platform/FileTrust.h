// Whether a file or folder is the user's own: it and every folder on the way to it from the
// root, for each link on the way as well, owned by the user or by root and writable by no one
// else. Settings, favourites, colour files and plug-in libraries are used only when they are,
// so that another user can neither plant them nor swap them.
#pragma once
#include <QString>
#include <string>

struct stat;

enum class TTrust { Trusted, Missing, OtherOwner, OthersMayWrite };

struct TTrustResult {
    TTrust trust = TTrust::Trusted;
    std::string path; // what failed the check (a folder, a link or the file); the file itself when trusted
    bool Trusted() const { return trust == TTrust::Trusted; }
    // There, but not to be used.
    bool Refused() const { return trust != TTrust::Trusted && trust != TTrust::Missing; }
};

struct stat;

// Whether anyone but the user may change what the folder or file holds by its mode: world write,
// or group write by a group other than the user's own private one.
bool OthersMayWrite(const struct stat& st);
// The user's name for uid, its number where it has none.
std::string UserName(unsigned uid);

// The folder itself (links followed).
TTrustResult FolderTrust(const std::string& folder);
// The file, links followed. A missing file gives Missing.
TTrustResult FileTrust(const std::string& fileName);
// A regular file that FileTrust trusts, opened for reading by the checks themselves: each step
// is taken without following a link by name and checked on its descriptor, so what is read is
// what was checked. -1 (and why in result) otherwise; the caller closes the descriptor.
int OpenTrustedFile(const std::string& fileName, TTrustResult& result);

// The entry itself as lstat gave it, without the way to it (path names it in the result).
TTrustResult EntryTrust(const struct stat& st, const std::string& path);

// Why in German, for a message that continues after a colon: "\"/x\" gehört einem anderen Benutzer".
QString TrustProblemText(const TTrustResult& result);

// What a refused check keeps from being used.
enum class TTrustedUse { Settings, SettingsFolder, Favourites, Colours, PlugIn };
// The message that name is not used for that, and why: "Die Einstellungen in \"/x/tessivo.ini\"
// werden nicht gelesen: \"/x\" kann auch von anderen Benutzern geändert werden."
QString RefusedText(TTrustedUse use, const std::string& name, const TTrustResult& result);
