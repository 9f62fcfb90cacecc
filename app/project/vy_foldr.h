// TwFavFolderEdit ("Verzeichnisfavorit bearbeiten"): title, folder and file filter of a favourite
// folder. Title and folder are ANSI bytes.
#pragma once
#include "shared/kl_forms.h"

#include <string>

class QComboBox;
class QLineEdit;
class QPushButton;
class TStrings;

// The folder dialog of the small dialogs (path shown, edit box); start is used when it exists.
// Empty when cancelled.
std::string ChooseFolder(QWidget* parent, const std::string& start);

// Fills a drop-down list with filter names and selects index when it lies in the list (else
// nothing is selected).
void FillFilterList(QComboBox& box, const TStrings& filterNames, int index);

class TwFavFolderEdit : public TKelvraDialog {
    Q_OBJECT
public:
    explicit TwFavFolderEdit(QWidget* owner = nullptr);

    // filterNames: the descriptions of the enabled highlighters' filters. On "Ok" the three
    // values are stored back (filterIndex -1 when no filter is selected).
    bool Execute(std::string& title, std::string& folder, int& filterIndex, const TStrings& filterNames);

    QLineEdit* edTitle = nullptr;
    QLineEdit* edFolder = nullptr;
    QPushButton* btBrowse = nullptr;
    QComboBox* cbFilter = nullptr;
};
