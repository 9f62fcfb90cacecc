// File clipboard: the two formats, and copying or moving files into a folder.
#include "platform/ShellClipboard.h"
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMimeData>
#include <QUrl>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ShellClipboard {

namespace {

// The first line of this format says "cut" or "copy", and each further line holds one encoded URL.
constexpr const char* GnomeFormat = "x-special/gnome-copied-files";

// Paths stay raw bytes for the system calls; QFile's own conversion is used both ways, so a name
// shown by Qt or taken from a URL maps to the file system's encoding.
QString Q(const std::string& name) { return QFile::decodeName(QByteArray::fromStdString(name)); }
std::string B(const QString& name) { return QFile::encodeName(name).toStdString(); }

// A path ending in a slash would give an empty name, so PasteFiles strips trailing slashes first.
std::string BaseName(const std::string& path)
{
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// "/a/b" gives "/a"; for "/a" the slash is at 0 and the answer is "/" rather than an empty string.
std::string FolderOf(const std::string& path)
{
    const size_t slash = path.rfind('/');
    return slash == std::string::npos || slash == 0 ? std::string("/") : path.substr(0, slash);
}

bool Exists(const std::string& path)
{
    // lstat, so a link whose target is gone still counts as taking the name.
    struct stat st {};
    return lstat(path.c_str(), &st) == 0;
}

// "name.ext" -> "name - Kopie.ext", "name - Kopie (2).ext", ... until free. A leading dot
// (hidden files) is part of the name, not an extension.
std::string FreeName(const std::string& folder, const std::string& name, bool isFolder)
{
    std::string stem = name, ext;
    const size_t dot = name.rfind('.');
    // Only the last dot splits: "a.tar.gz" becomes "a.tar - Kopie.gz", while a folder "v1.2"
    // becomes "v1.2 - Kopie".
    if (!isFolder && dot != std::string::npos && dot > 0) {
        stem = name.substr(0, dot);
        ext = name.substr(dot);
    }
    for (int n = 1;; ++n) {
        const std::string candidate =
            folder + "/" + stem + " - Kopie" + (n > 1 ? " (" + std::to_string(n) + ")" : std::string()) + ext;
        if (!Exists(candidate))
            return candidate;
    }
}

// Names in a folder as the file system keeps them.
std::vector<std::string> Entries(const std::string& folder)
{
    // The names are collected and the folder closed before CopyTree descends, so a deep tree
    // doesn't hold one open folder per level.
    std::vector<std::string> names;
    if (DIR* dir = opendir(folder.c_str())) {
        while (const dirent* entry = readdir(dir)) {
            const std::string name = entry->d_name;
            if (name != "." && name != "..")
                names.push_back(name);
        }
        closedir(dir);
    }
    return names;
}

// Turns "/a//" into "/a" but leaves "/" as it is.
std::string WithoutTrailingSlash(std::string path)
{
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

// Copies a link, folder or file to a name that must still be free: symlink, mkdir and QFile::copy
// all refuse an existing target. False means that something below is missing from the copy, with
// the reason added to errors; what was already copied stays.
bool CopyTree(const std::string& from, const std::string& to, std::vector<QString>& errors)
{
    struct stat st {};
    if (lstat(from.c_str(), &st) != 0) {
        errors.push_back(QString("\"%1\" existiert nicht.").arg(Q(from)));
        return false;
    }
    if (S_ISLNK(st.st_mode)) {
        // Links are copied as links, so a link to a folder above cannot make the copy endless.
        std::string target(4096, '\0');
        const ssize_t n = readlink(from.c_str(), target.data(), target.size());
        if (n < 0 || symlink(target.substr(0, static_cast<size_t>(n)).c_str(), to.c_str()) != 0) {
            errors.push_back(QString("\"%1\" kann nicht kopiert werden: %2").arg(Q(from), QString::fromLocal8Bit(std::strerror(errno))));
            return false;
        }
        return true;
    }
    if (S_ISDIR(st.st_mode)) {
        if (mkdir(to.c_str(), st.st_mode & 07777) != 0) {
            errors.push_back(QString("Ordner \"%1\" kann nicht angelegt werden: %2").arg(Q(to), QString::fromLocal8Bit(std::strerror(errno))));
            return false;
        }
        bool ok = true;
        // The call stands before "&& ok" so that the remaining entries are still copied after one
        // has failed.
        for (const std::string& name : Entries(from))
            ok = CopyTree(from + "/" + name, to + "/" + name, errors) && ok;
        return ok;
    }
    if (!QFile::copy(Q(from), Q(to))) {
        errors.push_back(QString("\"%1\" kann nicht nach \"%2\" kopiert werden.").arg(Q(from), Q(to)));
        return false;
    }
    return true;
}

} // namespace

QMimeData* FilesMimeData(const std::vector<std::string>& files, bool cut)
{
    auto* data = new QMimeData;
    QList<QUrl> urls;
    QByteArray gnome = cut ? "cut" : "copy";
    for (const auto& file : files) {
        const QUrl url = QUrl::fromLocalFile(Q(file));
        urls.push_back(url);
        gnome += '\n' + url.toEncoded();
    }
    data->setUrls(urls);
    data->setData(GnomeFormat, gnome);
    return data;
}

void SetFiles(const std::vector<std::string>& files, bool cut)
{
    // The clipboard takes ownership of the data.
    QApplication::clipboard()->setMimeData(FilesMimeData(files, cut));
}

// Prefers the GNOME format because it tells cut from copy; with the URL list alone, cut stays
// false. Null data gives an empty list.
std::vector<std::string> FilesOf(const QMimeData* data, bool& cut)
{
    cut = false;
    std::vector<std::string> files;
    if (!data)
        return files;
    QList<QUrl> urls;
    if (data->hasFormat(GnomeFormat)) {
        const QList<QByteArray> lines = data->data(GnomeFormat).split('\n');
        cut = !lines.isEmpty() && lines.front().trimmed() == "cut";
        for (qsizetype i = 1; i < lines.size(); ++i)
            if (!lines[i].trimmed().isEmpty())
                urls.push_back(QUrl::fromEncoded(lines[i].trimmed()));
    } else {
        urls = data->urls();
    }
    // URLs that aren't local files are dropped, as the result holds paths only.
    for (const QUrl& url : urls)
        if (url.isLocalFile())
            files.push_back(B(url.toLocalFile()));
    return files;
}

std::vector<std::string> Files(bool& cut) { return FilesOf(QApplication::clipboard()->mimeData(), cut); }

// Handles each file on its own, so one failure doesn't stop the rest; an empty result means that
// no errors were reported.
std::vector<QString> PasteFiles(const std::vector<std::string>& files, bool cut, const std::string& folder)
{
    std::vector<QString> errors;
    std::string into = WithoutTrailingSlash(folder);
    // The root becomes an empty string, so that adding "/" and a name gives "/name" and not
    // "//name".
    if (into == "/")
        into.clear();
    for (const auto& file : files) {
        const std::string from = WithoutTrailingSlash(file);
        struct stat st {};
        if (lstat(from.c_str(), &st) != 0) {
            errors.push_back(QString("\"%1\" existiert nicht.").arg(Q(from)));
            continue;
        }
        // Taken from lstat, so a link to a folder counts as a file here, and moving it removes
        // just the link.
        const bool isFolder = S_ISDIR(st.st_mode);
        // The added slash keeps siblings apart: "/a/bc" does not lie in "/a/b", but "/a/b/c" does.
        if (isFolder && (into == from || into.rfind(from + "/", 0) == 0)) {
            errors.push_back(QString("Ordner \"%1\" kann nicht in sich selbst kopiert werden.").arg(Q(from)));
            continue;
        }
        // Moving a file to where it already is does nothing; otherwise it would find its own name
        // taken and be renamed to " - Kopie".
        if (cut && FolderOf(from) == (into.empty() ? "/" : into))
            continue;
        std::string to = into + "/" + BaseName(from);
        // A taken name leads to a new one, because rename would silently replace an existing file.
        if (Exists(to))
            to = FreeName(into, BaseName(from), isFolder);
        if (cut) {
            if (rename(from.c_str(), to.c_str()) == 0)
                continue;
            if (errno != EXDEV) {
                errors.push_back(QString("\"%1\" kann nicht verschoben werden: %2").arg(Q(from), QString::fromLocal8Bit(std::strerror(errno))));
                continue;
            }
            // Another file system: copy, and remove the original only once the copy is whole.
            if (CopyTree(from, to, errors)) {
                const bool removed = isFolder ? QDir(Q(from)).removeRecursively() : QFile::remove(Q(from));
                if (!removed)
                    errors.push_back(QString("\"%1\" wurde kopiert, aber nicht entfernt.").arg(Q(from)));
            }
            continue;
        }
        // The result isn't needed, as failures are already in errors and no original is to be
        // removed.
        CopyTree(from, to, errors);
    }
    return errors;
}

} // namespace ShellClipboard
