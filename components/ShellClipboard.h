// The file clipboard of the shell views: copied or cut files in the file-list formats of
// ClipboardFormats, and pasting them into a folder.
// File names are bytes (std::string); error texts are for the user.
#pragma once
#include <QString>
#include <string>
#include <vector>

class QMimeData;

namespace ShellClipboard {

// Mime data offering files, for the clipboard or a drag.
QMimeData* FilesMimeData(const std::vector<std::string>& files, bool cut);
void SetFiles(const std::vector<std::string>& files, bool cut);
// The local files the clipboard holds (empty when none) and whether they were cut.
std::vector<std::string> Files(bool& cut);
std::vector<std::string> FilesOf(const QMimeData* data, bool& cut);

// Copies (or moves) files and folders into folder. Nothing is overwritten: a name already
// taken gets " (Kopie)" (then " (Kopie 2)", ...) before its extension; moving within one
// folder leaves the file where it is. Returns one message per file that failed.
std::vector<QString> PasteFiles(const std::vector<std::string>& files, bool cut, const std::string& folder);

} // namespace ShellClipboard
