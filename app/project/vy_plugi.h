// TwLoadSavePlugInEdit ("Plug-In"): the library and the extensions of a load/save plug-in.
#pragma once
#include "shared/kl_forms.h"

#include <string>

class QLineEdit;
class QPushButton;

class TwLoadSavePlugInEdit : public TKelvraDialog {
    Q_OBJECT
public:
    explicit TwLoadSavePlugInEdit(QWidget* owner = nullptr);

    // On "Ok" both texts are stored back; the library's name is made absolute.
    bool Execute(std::string& fileName, std::string& extensions);

    QLineEdit* edFilename = nullptr;
    QPushButton* btBrowse = nullptr;
    QLineEdit* edExtensions = nullptr;
};
