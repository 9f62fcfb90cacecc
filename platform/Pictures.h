// Pictures by their freedesktop icon names, for toolbars and file lists alike.
#pragma once
#include <QIcon>
#include <QString>
#include <QStyle>

class QColor;
class QToolBar;

// The desktop's icon theme first; themes that have only symbolic pictures (or no theme, as under
// a bare X server) leave it to the Tango set the program's setup installs. A null icon when
// neither has the name.
QIcon NamedPicture(const QString& name);

// The style's standard picture, made when it is first drawn or asked for (the style reads every
// size of it at once) and once while the style lives.
QIcon StylePicture(QStyle::StandardPixmap which);

// The picture of a file by its MIME type (found by its name: the type's own picture, then its
// generic one) or of a folder, as NamedPicture finds them, else the style's file or folder
// picture. Never null; kept per type while the style lives.
QIcon FilePicture(const QString& fileName, bool folder);

// Every size of icon with each pixel in ink, the shape kept in the transparency.
QIcon InkedPicture(const QIcon& icon, const QColor& ink);
// icon where it shows on ground (drawn size pixels large, its most distinct pixel stands out
// at 3:1, as graphics beside text need), else icon with every pixel moved towards white (on a
// dark ground) or black (on a light one), the same share for all, far enough to stand out at
// 4.5:1 (a margin for grounds the style shades).
QIcon PictureShowingOn(const QIcon& icon, const QColor& ground, int size);
// Keeps each picture of bar's buttons showing on the bar's ground, now and after every theme
// change (PictureShowingOn), the picture as set coming back where it shows again. Calling it
// again looks at the pictures set since.
void KeepPicturesShowing(QToolBar& bar);
