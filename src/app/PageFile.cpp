#include "app/PageFile.h"

#include <QFileInfo>
#include <QSaveFile>
#include <memory>
#include <stdexcept>

#include "index/files/OutputFile.h"

namespace quorvel {

namespace {

[[noreturn]] void CannotCreate(const QString &path) {
    throw std::runtime_error(QStringLiteral("Cannot create file %1").arg(path).toStdString());
}

// The system finds the file, so its rules for links apply and a device or FIFO is refused.
std::unique_ptr<OutputTarget> FindTarget(const QString &path) {
    try {
        return std::make_unique<OutputTarget>(QFile::encodeName(path).toStdString());
    } catch (const OutputFileError &) {
        CannotCreate(path);
    }
}

}  // namespace

bool OutputFileExists(const QString &path) {
    return QFileInfo(path).isFile();
}

void WritePageFile(const QString &path, std::string_view bytes) {
    const auto target = FindTarget(path);
    // A file with no write permission bit at all is read-only to everyone; root could write it
    // anyway, so the bits are checked here rather than left to the system.
    if (target->Exists() && (target->Status().st_mode & 0222) == 0) CannotCreate(path);

    // QSaveFile gets the file's own path, free of links, so it cannot follow one the system refused.
    QSaveFile file(QFile::decodeName(QByteArray::fromStdString(target->RealPath())));
    if (!file.open(QIODevice::WriteOnly)) CannotCreate(path);
    try {
        target->ApplyOwnerAndMode(file.handle());
    } catch (const OutputFileError &) {
        CannotCreate(path);
    }
    const auto size = static_cast<qint64>(bytes.size());
    if (file.write(bytes.data(), size) != size || !file.commit())
        throw std::runtime_error("Stream write error");
}

}  // namespace quorvel
