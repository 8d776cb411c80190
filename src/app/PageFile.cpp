#include "PageFile.h"

#include <QFileInfo>
#include <QSaveFile>
#include <stdexcept>

namespace quorvel {

namespace {

[[noreturn]] void CannotCreate(const QString &path) {
    throw std::runtime_error(QStringLiteral("Cannot create file %1").arg(path).toStdString());
}

}  // namespace

bool OutputFileExists(const QString &path) {
    const QFileInfo info(path);
    return info.exists() && !info.isDir();
}

void WritePageFile(const QString &path, std::string_view bytes) {
    // A file with no write permission bit at all is read-only to everyone; root could write it
    // anyway, so the bits are checked here rather than left to the system.
    const QFileInfo info(path);
    constexpr QFile::Permissions kAnyWrite = QFile::WriteOwner | QFile::WriteGroup | QFile::WriteOther;
    if (info.isDir() || (info.exists() && !(info.permissions() & kAnyWrite))) CannotCreate(path);

    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) CannotCreate(path);
    const auto size = static_cast<qint64>(bytes.size());
    if (file.write(bytes.data(), size) != size || !file.commit())
        throw std::runtime_error("Stream write error");
}

}  // namespace quorvel
