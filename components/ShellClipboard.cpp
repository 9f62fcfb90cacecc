// File clipboard: the file-list formats, and copying or moving files into a folder.
#include "components/ShellClipboard.h"
#include "platform/ClipboardFormats.h"
#include "platform/FileOperations.h"
#include <QApplication>
#include <QClipboard>
#include <QMimeData>

namespace ShellClipboard {

// Offers a list of files as mime data, reads such a list back and pastes it through a
// TFileOperation. The cut flag travels with the list and decides whether pasting moves or copies.
QMimeData* FilesMimeData(const std::vector<std::string>& files, bool cut)
{
    auto* data = new QMimeData;
    SetFileList(*data, files, cut);
    return data;
}

void SetFiles(const std::vector<std::string>& files, bool cut)
{
    // The clipboard takes ownership of the mime data.
    QApplication::clipboard()->setMimeData(FilesMimeData(files, cut));
}

std::vector<std::string> FilesOf(const QMimeData* data, bool& cut) { return FileListOf(data, cut); }

std::vector<std::string> Files(bool& cut) { return FilesOf(QApplication::clipboard()->mimeData(), cut); }

std::vector<QString> PasteFiles(const std::vector<std::string>& files, bool cut, const std::string& folder)
{
    TFileOperation operation(cut ? fokMove : fokCopy, files, folder);
    // Both handlers must be set before Execute; files and folders get the same answer.
    operation.OnConflict = [](const std::string&, const std::string&) { return caKeepBoth; };
    operation.OnFolderConflict = operation.OnConflict;
    operation.Execute();
    return operation.Errors();
}

} // namespace ShellClipboard
