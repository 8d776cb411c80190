// The program's picture, its icon and the id it is installed under on a desktop.
#pragma once

#include <QIcon>
#include <QPixmap>
#include <QString>

namespace quorvel {

// The reverse-domain id naming the .desktop file and the themed icon.
QString AppId();

// The program icon at every size we ship, for window and task-bar use.
QIcon QuorvelIcon();

// The About window's 128 x 128 picture.
QPixmap AboutPicture();

}  // namespace quorvel
