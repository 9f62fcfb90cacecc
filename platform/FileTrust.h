// Whether a file or folder is the user's own: owned by the user or by root and writable by no
// one else. Settings, favourites, colour files and plug-in libraries are used only when they
// are, so that another user cannot plant them.
#pragma once
#include <QString>
#include <string>

enum class TTrust { Trusted, Missing, OtherOwner, OthersMayWrite };

struct TTrustResult {
    TTrust trust = TTrust::Trusted;
    std::string path; // what failed the check (a folder, a link or the file)
    bool Trusted() const { return trust == TTrust::Trusted; }
    // There, but not to be used.
    bool Refused() const { return trust != TTrust::Trusted && trust != TTrust::Missing; }
};

// The folder itself (links followed).
TTrustResult FolderTrust(const std::string& folder);
// The file and the folder that holds its name; a symbolic link also by its own owner and by
// the file it names and that file's folder. A missing file gives Missing.
TTrustResult FileTrust(const std::string& fileName);

// Why in German, for a message that continues after a colon: "\"/x\" gehört einem anderen Benutzer".
QString TrustProblemText(const TTrustResult& result);
