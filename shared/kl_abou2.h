// TwKelvraAboutV2: the second about box, with logo, icon, update link and the program file's
// properties.
#pragma once
#include "shared/kl_about.h"

class TwKelvraAboutV2 : public TKvAboutBox {
    Q_OBJECT
public:
    explicit TwKelvraAboutV2(QWidget* owner = nullptr);
    void Fill(const TKvProjectInfo& info) override;

    QLabel* imLogo = nullptr;
    QLabel* imIcon = nullptr;
    QLabel* txName = nullptr;
    QLabel* txProperties = nullptr;

    // The program file's name, size and date, as the box shows them.
    static QString ProgramFileProperties(const std::string& fileName);
};
