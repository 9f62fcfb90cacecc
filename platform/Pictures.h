// Pictures by their freedesktop icon names, for toolbars and file lists alike.
#pragma once
#include <QIcon>
#include <QString>

// The desktop's icon theme first; themes that have only symbolic pictures (or no theme, as under
// a bare X server) leave it to the Tango set the program's setup installs. A null icon when
// neither has the name.
QIcon NamedPicture(const QString& name);

// The picture of a file by its MIME type (found by its name: the type's own picture, then its
// generic one) or of a folder, as NamedPicture finds them, else the style's file or folder
// picture. Never null; kept per type while the style lives.
QIcon FilePicture(const QString& fileName, bool folder);
