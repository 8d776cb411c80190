// The artwork lives in the artwork resource, rendered from resources/artwork/*.svg.
#include "about/Artwork.h"

namespace quorvel {

QString AppId() {
    return QStringLiteral(QUORVEL_APP_ID);
}

QIcon QuorvelIcon() {
    QIcon icon;
    for (int size : {16, 24, 32, 48, 64, 128})
        icon.addFile(QStringLiteral(":/artwork/quorvel-%1.png").arg(size), QSize(size, size));
    return icon;
}

QPixmap AboutPicture() {
    return QPixmap(QStringLiteral(":/artwork/about.png"));
}

}  // namespace quorvel
