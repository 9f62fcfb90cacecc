// The action type of the main window's action list.
#include "app/window/vy_mainActions.h"
#include "platform/Exception.h"
#include "platform/Pictures.h"

#include <QApplication>
#include <QIcon>
#include <QRegularExpression>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>

namespace {

// Toolbar pictures: freedesktop icon names, and the style's picture where a theme lacks the name.
struct TPicture {
    const char* action;
    const char* icon;
    QStyle::StandardPixmap fallback;
};

const TPicture kPictures[] = {
    {"acFileNew", "document-new", QStyle::SP_FileIcon},
    {"acFileOpen", "document-open", QStyle::SP_DialogOpenButton},
    {"acFileSave", "document-save", QStyle::SP_DialogSaveButton},
    {"acFileNewFileManager", "system-file-manager", QStyle::SP_DirOpenIcon},
    {"acFilePrint", "document-print", QStyle::SP_FileDialogDetailedView},
    {"acFilePrintPreview", "document-print-preview", QStyle::SP_FileDialogContentsView},
    {"acFileClose", "window-close", QStyle::SP_DialogCloseButton},
    {"acEditCut", "edit-cut", QStyle::SP_DialogDiscardButton},
    {"acEditCopy", "edit-copy", QStyle::SP_FileLinkIcon},
    {"acEditPaste", "edit-paste", QStyle::SP_DialogApplyButton},
    {"acEditUndo", "edit-undo", QStyle::SP_ArrowBack},
    {"acEditRedo", "edit-redo", QStyle::SP_ArrowForward},
    {"acFormatOem", "font-x-generic", QStyle::SP_DesktopIcon},
    {"acViewHex", "application-x-executable", QStyle::SP_DriveHDIcon},
    {"acViewWordwrap", "format-justify-fill", QStyle::SP_ToolBarHorizontalExtensionButton},
    {"acFileFindFiles", "system-search", QStyle::SP_DirLinkIcon},
    {"acEditFind", "edit-find", QStyle::SP_FileDialogContentsView},
    {"acEditReplace", "edit-find-replace", QStyle::SP_BrowserReload},
    {"acEditFindAgain", "go-next", QStyle::SP_ArrowRight},
    {"tbEditGoto", "go-jump", QStyle::SP_ArrowRight},
    {"acMacroRecord", "media-record", QStyle::SP_DialogYesButton},
    {"acMacroStop", "media-playback-stop", QStyle::SP_MediaStop},
    {"acMacroPlay", "media-playback-start", QStyle::SP_MediaPlay},
    {"biScriptExecute", "text-x-script", QStyle::SP_CommandLink}, // until the script editor's own come
    {"biScriptNew", "tab-new", QStyle::SP_FileIcon},
    {"biScriptOpen", "folder-open", QStyle::SP_DirOpenIcon},
    {"biScriptSave", "document-save-as", QStyle::SP_DialogSaveButton},
    {"acScriptExecute", "text-x-script", QStyle::SP_CommandLink},
    {"acScriptNew", "tab-new", QStyle::SP_FileIcon},
    {"acScriptOpen", "folder-open", QStyle::SP_DirOpenIcon},
    {"acScriptSave", "document-save-as", QStyle::SP_DialogSaveButton},
    {"acProjectOpen", "folder", QStyle::SP_DirIcon},
    {"acProjectProperties", "document-properties", QStyle::SP_FileDialogInfoView},
    {"acToolsCompile", "applications-system", QStyle::SP_ComputerIcon},
    {"biPreviewZoom100", "zoom-original", QStyle::SP_FileDialogDetailedView},
    {"biPreviewZoomWholePage", "view-fullscreen", QStyle::SP_TitleBarMaxButton},
    {"biPreviewZoomPageWidth", "format-justify-fill", QStyle::SP_ToolBarHorizontalExtensionButton},
    {"acPreviewFirstPage", "go-first", QStyle::SP_MediaSkipBackward},
    {"acPreviewPrevPage", "go-previous", QStyle::SP_ArrowLeft},
    {"acPreviewNextPage", "go-next", QStyle::SP_ArrowRight},
    {"acPreviewLastPage", "go-last", QStyle::SP_MediaSkipForward},
};

// The desktop's theme or the installed set, and the style draws what those lack.
QIcon Picture(const TPicture& p)
{
    const QIcon named = NamedPicture(QString::fromLatin1(p.icon));
    return named.isNull() ? StylePicture(p.fallback) : named;
}

// What a toolbar button shows: the caption without its accelerator mark and trailing dots.
QString ButtonText(const QString& caption)
{
    // Compiled once: every action asks at start-up.
    static const QRegularExpression mark("&(?!&)");
    QString s = caption;
    s.remove(mark);
    if (s.endsWith("..."))
        s.chop(3);
    return s;
}

} // namespace

void GiveToolbarPictures(QToolBar& bar)
{
    for (QAction* action : bar.actions()) {
        // A button placed as a widget has no action of its own: it takes the picture itself.
        auto* own = qobject_cast<QToolButton*>(bar.widgetForAction(action));
        if (own && own->defaultAction())
            own = nullptr;
        const QByteArray name = (own ? own->objectName() : action->objectName()).toLatin1();
        for (const TPicture& p : kPictures) {
            if (name != p.action)
                continue;
            if (own) {
                own->setIcon(Picture(p));
                own->setToolButtonStyle(Qt::ToolButtonIconOnly);
                own->setToolTip(ButtonText(own->text()));
            } else {
                action->setIcon(Picture(p));
                if (!qobject_cast<TAction*>(action)) // a TAction has its tooltip from the start
                    action->setToolTip(ButtonText(action->text()));
            }
            break;
        }
    }
    KeepPicturesShowing(bar);
}

TAction::TAction(QObject* owner, const char* name, const char* category, const char* caption,
                 TShortCut key, const char* hint, int tag)
    : QAction(owner), name_(name), category_(category), caption_(caption), shortCut_(key), tag_(tag)
{
    setObjectName(name);
    QString text = QString::fromUtf8(caption);
    // The key is shown after a tab; Qt does not dispatch it (the main window does).
    if (key)
        text += '\t' + QString::fromStdString(ShortCutToText(key));
    setText(text);
    setIconText(ButtonText(QString::fromUtf8(caption)));
    // A toolbar button shows its picture; its caption is the tooltip unless there is a hint.
    setToolTip(*hint ? QString::fromUtf8(hint) : ButtonText(QString::fromUtf8(caption)));
    if (*hint)
        setStatusTip(QString::fromUtf8(hint));
    QAction::setEnabled(false);
    connect(this, &QAction::triggered, this, [this] {
        if (OnExecute)
            RunReportingFailures(OnExecute);
    });
}

void TAction::SetOnExecute(std::function<void()> handler)
{
    OnExecute = std::move(handler);
    QAction::setEnabled(wanted_ && OnExecute);
}

void TAction::SetEnabled(bool value)
{
    wanted_ = value;
    QAction::setEnabled(value && OnExecute);
}

void TAction::SetChecked(bool value)
{
    if (!isCheckable())
        setCheckable(true);
    setChecked(value);
}

bool TAction::Execute()
{
    if (!isEnabled() || !OnExecute)
        return false;
    RunReportingFailures(OnExecute);
    return true;
}
