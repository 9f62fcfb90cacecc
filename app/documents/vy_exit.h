// TwSaveOpenBuffers: the check list of unsaved texts asked when the program or all documents close.
// Texts are UTF-8 captions.
#pragma once
#include "shared/kl_forms.h"

#include <string>
#include <vector>

class QListWidget;

class TwSaveOpenBuffers : public TKelvraDialog {
    Q_OBJECT
public:
    explicit TwSaveOpenBuffers(QWidget* owner = nullptr);

    // Every name starts ticked.
    void SetBuffers(const std::vector<QString>& names);
    bool Checked(int index) const;
    void SetChecked(int index, bool value);
    int Count() const;

    // 1 save the ticked texts, 10 save all, 9 save none, 2 cancel.
    int Execute();

    QListWidget* lbBuffers = nullptr;
};
