// The project page's list of files: a view over a model of the names, so that a project of
// hundreds of thousands of files fills in one step, and a row's text is made only when it shows.
#pragma once
#include <QAbstractListModel>
#include <QListView>
#include <string>
#include <vector>

class TProjectFilesModel : public QAbstractListModel {
public:
    using QAbstractListModel::QAbstractListModel;
    // Files are full names as bytes; a file in folder (with or without its final "/") shows
    // as its name alone, any other as its full name.
    void SetFiles(std::vector<std::string> files, const std::string& folder);
    const std::string& File(int row) const { return files_[static_cast<std::size_t>(row)]; }
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;

private:
    std::vector<std::string> files_;
    std::string folder_; // with its final "/"
};

// The list box of the page: rows are the files in the project's order; -1 is no row.
class TProjectFileList : public QListView {
public:
    explicit TProjectFileList(QWidget* parent = nullptr);
    void SetFiles(std::vector<std::string> files, const std::string& folder);
    void Clear() { SetFiles({}, {}); }
    int count() const { return model_->rowCount(); }
    int currentRow() const;
    void setCurrentRow(int row);
    // The full name of a row.
    std::string File(int row) const { return model_->File(row); }

private:
    TProjectFilesModel* model_;
};
