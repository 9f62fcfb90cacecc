// The main window's toolbars: pictures with the caption as tooltip, room at the designed size.
#include "tests/app/test_vy_mainFixture.h"
#include <QApplication>
#include <QDir>
#include <QIcon>
#include <QImage>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>

TEST_F(MainWindowTest, ToolbarButtonsShowPicturesWithTheirCaptionAsTooltip)
{
    TwTessivoMain& w = Open();
    w.resize(900, 640); // the designed size; the test screen is smaller
    w.show();
    QApplication::processEvents();
    const QToolBar* bars[] = {w.tbFileToolbar, w.tbFindToolbar, w.tbMacroToolbar, w.tbProjectToolbar, w.tbPreviewBar};
    for (const QToolBar* bar : bars) {
        EXPECT_EQ(bar->toolButtonStyle(), Qt::ToolButtonIconOnly) << bar->objectName().toStdString();
        for (QAction* action : bar->actions()) {
            const auto* button = qobject_cast<QToolButton*>(bar->widgetForAction(action));
            if (action->isSeparator() || !button)
                continue;
            const std::string name =
                (button->defaultAction() ? action->objectName() : button->objectName()).toStdString();
            EXPECT_FALSE(button->icon().isNull()) << name;
            if (!action->statusTip().isEmpty()) { // a hint of its own
                EXPECT_EQ(button->toolTip(), action->statusTip()) << name;
                continue;
            }
            QString caption = (button->defaultAction() ? action->text() : button->text()).section('\t', 0, 0).remove('&');
            if (caption.endsWith("..."))
                caption.chop(3);
            EXPECT_EQ(button->toolTip(), caption) << name;
        }
        // At the designed window size nothing goes into the overflow menu.
        if (bar->isVisible()) {
            const auto* more = bar->findChild<QToolButton*>("qt_toolbar_ext_button");
            EXPECT_TRUE(!more || !more->isVisible()) << bar->objectName().toStdString();
        }
    }
    EXPECT_EQ(w.acFileSaveAs->toolTip(), "Speichern unter");
    // From the installed freedesktop set (or the desktop's theme), not the style's stand-in.
    if (QDir("/usr/share/icons/Tango").exists()) {
        const QImage shown = w.acFileNew->icon().pixmap(16).toImage();
        EXPECT_NE(shown, QApplication::style()->standardIcon(QStyle::SP_FileIcon).pixmap(16).toImage());
    }
}
