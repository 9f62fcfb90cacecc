// The action type of the main window's action list.
#include "app/window/vy_mainActions.h"
#include "platform/Exception.h"

#include <QRegularExpression>

namespace {

// What a toolbar button shows: the caption without its accelerator mark and trailing dots.
QString ButtonText(const QString& caption)
{
    QString s = caption;
    s.remove(QRegularExpression("&(?!&)"));
    if (s.endsWith("..."))
        s.chop(3);
    return s;
}

} // namespace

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
    if (*hint) {
        setToolTip(QString::fromUtf8(hint));
        setStatusTip(QString::fromUtf8(hint));
    }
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
