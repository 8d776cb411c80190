#include "app/CompiledHelpMessage.h"

#include <QFile>

#include "index/chm/OpenIndex.h"

namespace quorvel {

std::optional<QString> CompiledHelpMessage(const QString &path, const IndexReadError &error) {
    try {
        if (!chm::IsCompiledHelpFile(QFile::encodeName(path).toStdString())) return std::nullopt;
    } catch (const IndexReadError &) {
        return std::nullopt;  // it cannot even be opened: as for any file in use
    }
    return QStringLiteral(
               "The compiled help file [%1] cannot be read (%2).  Please select another file and try again.")
        .arg(path, QString::fromStdString(error.reason()));
}

}  // namespace quorvel
