// The project page's list of files.
#include "app/project/vy_projFiles.h"
#include "app/panels/vy_panels.h"
#include "platform/FileColumns.h"

void TProjectFilesModel::SetFiles(std::vector<std::string> files, const std::string& folder)
{
    // The reset must enclose the whole change: attached views then drop their old indexes and ask
    // for the row count again.
    beginResetModel();
    files_ = std::move(files);
    folder_ = folder;
    // The final "/" makes the prefix test in data respect whole folder names: "/p/a" becomes
    // "/p/a/", which "/p/ab/x.c" does not start with.
    if (folder_.empty() || folder_.back() != '/')
        folder_ += '/';
    endResetModel();
}

int TProjectFilesModel::rowCount(const QModelIndex& parent) const
{
    // The list is flat, so a row has no rows below it.
    return parent.isValid() ? 0 : static_cast<int>(files_.size());
}

QVariant TProjectFilesModel::data(const QModelIndex& index, int role) const
{
    // File does not check its row, so an index out of range has to stop here.
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const std::string& f = File(index.row());
    switch (role) {
    case Qt::DisplayRole: {
        // Only files directly in the folder are shortened: with "/p/", "/p/a.c" shows as "a.c",
        // while "/p/sub/a.c" keeps its full name.
        const bool inFolder = f.size() > folder_.size() && f.compare(0, folder_.size(), folder_) == 0 &&
                              f.find('/', folder_.size()) == std::string::npos;
        return FileNameToDisplay(inFolder ? std::string_view(f).substr(folder_.size()) : std::string_view(f));
    }
    case Qt::ToolTipRole:
        return FileNameToolTip(f);
    case TElidingItemDelegate::kElideRole:
        return true;
    default:
        return {};
    }
}

TProjectFileList::TProjectFileList(QWidget* parent) : QListView(parent), model_(new TProjectFilesModel(this))
{
    setModel(model_);
    setItemDelegate(new TElidingItemDelegate(this));
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Lets the view measure one row for all, which matters with very long lists.
    setUniformItemSizes(true);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
}

void TProjectFileList::SetFiles(std::vector<std::string> files, const std::string& folder)
{
    model_->SetFiles(std::move(files), folder);
}

int TProjectFileList::currentRow() const
{
    const QModelIndex index = currentIndex();
    return index.isValid() ? index.row() : -1;
}

// A row out of range, such as -1, clears the selection and the current index, so currentRow then
// gives -1.
void TProjectFileList::setCurrentRow(int row)
{
    if (row >= 0 && row < count())
        setCurrentIndex(model_->index(row));
    else
        selectionModel()->clear();
}
