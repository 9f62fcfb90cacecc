// The third about box.
#include "shared/kl_abou3.h"

#include "shared/kl_forms.h"

#include <QFontDatabase>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The banner behind the names: a deep blue band crossed by thin threads.
class Banner : public QWidget {
public:
    using QWidget::QWidget;

protected:
    // Repaints from the current size, so gradient and threads follow the banner's width.
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        QLinearGradient g(0, 0, width(), height());
        g.setColorAt(0, QColor(18, 42, 96));
        g.setColorAt(1, QColor(24, 110, 140));
        p.fillRect(rect(), g);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(QColor(255, 255, 255, 40), 1));
        // The threads rise and fall at 45 degrees, each spanning the banner's height sideways.
        // Starting at -height lets those that begin left of the edge still cover the left corner.
        for (int x = -height(); x < width(); x += 14) {
            p.drawLine(x, height(), x + height(), 0);
            p.drawLine(x, 0, x + height(), height());
        }
    }
};

} // namespace

// "kelvratessivo" gives "tessivo". The comparison is case-sensitive, and 6 is the length of the
// brand word, so the two must change together.
QString TwKelvraAboutV3::ProductPart(const QString& projectName)
{
    return projectName.startsWith(QLatin1String("kelvra")) ? projectName.mid(6) : projectName;
}

TwKelvraAboutV3::TwKelvraAboutV3(QWidget* owner) : TKvAboutBox(owner)
{
    KvWhiteGround(this);

    const QString family =
        QFontDatabase::families().contains("Trebuchet MS") ? QStringLiteral("Trebuchet MS") : QStringLiteral("Arial");
    auto bannerFont = [&](double points, bool bold) {
        QFont f(family);
        f.setPointSizeF(points);
        f.setBold(bold);
        return f;
    };

    imBanner = new Banner(this);
    imBanner->setFixedHeight(110);
    auto* bl = new QVBoxLayout(imBanner);
    bl->setContentsMargins(20, 14, 20, 12);
    auto* names = new QHBoxLayout;
    names->setSpacing(2);
    txName1 = new QLabel("kelvra", imBanner);
    txName2 = new QLabel(imBanner);
    txName1->setFont(bannerFont(26, true));
    txName2->setFont(bannerFont(26, true));
    txName1->setStyleSheet("color: rgb(150, 200, 255);");
    txName2->setStyleSheet("color: white;");
    names->addWidget(txName1);
    names->addWidget(txName2);
    names->addStretch(1);
    bl->addLayout(names);
    // The base creates this label as a child of the dialog; here it moves onto the banner, where
    // white text is readable.
    txVersion->setParent(imBanner);
    txVersion->setFont(bannerFont(11, false));
    txVersion->setStyleSheet("color: white;");
    bl->addWidget(txVersion);

    imIcon = new QLabel(this);
    imIcon->setFixedSize(128, 128);
    imIcon->setAlignment(Qt::AlignCenter);

    auto* outer = new QVBoxLayout(this);
    // Zero margins let the banner reach the window's edges, so the body and the button row bring
    // their own 20 pixels.
    outer->setContentsMargins(0, 0, 0, 12);
    outer->addWidget(imBanner);
    auto* body = new QHBoxLayout;
    body->setContentsMargins(20, 12, 20, 0);
    body->setSpacing(16);
    auto* grid = MakeLinkGrid();
    // MakeLinkGrid fills rows 0 to 2, so the notice takes row 3 across both columns. The empty row
    // 4 absorbs spare height and keeps the rows together at the top.
    grid->addWidget(txLegal, 3, 0, 1, 2);
    grid->setRowStretch(4, 1);
    body->addLayout(grid, 1);
    body->addWidget(imIcon, 0, Qt::AlignTop);
    outer->addLayout(body, 1);
    auto* buttons = MakeOkRow();
    buttons->setContentsMargins(20, 0, 20, 0);
    outer->addLayout(buttons);
    setMinimumWidth(440);
}

void TwKelvraAboutV3::Fill(const TKvProjectInfo& info)
{
    TKvAboutBox::Fill(info);
    const QString& name = info.ProjectName();
    // Without a name the title set by the base constructor stays.
    if (!name.isEmpty())
        setWindowTitle(QString::fromUtf8("Info über ") + name);
    // txName1 already shows the brand, so only the rest of the name goes here.
    txName2->setText(ProductPart(name));
    ShowPicture(imIcon, info.ProjectIcon);
    // Must follow the base Fill, which hides the update link.
    ShowUpdateLink(info);
}
