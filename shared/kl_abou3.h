// TwKelvraAboutV3: the third about box (the program's own), a banner with the brand and
// product names above a white body.
#pragma once
#include "shared/kl_about.h"

class TwKelvraAboutV3 : public TKvAboutBox {
    Q_OBJECT
public:
    explicit TwKelvraAboutV3(QWidget* owner = nullptr);
    void Fill(const TKvProjectInfo& info) override;

    // The product part of a name: without a leading brand word "kelvra".
    static QString ProductPart(const QString& projectName);

    QWidget* imBanner = nullptr;
    QLabel* txName1 = nullptr;
    QLabel* txName2 = nullptr;
    QLabel* imIcon = nullptr;
};
