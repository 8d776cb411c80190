// Small index files for the window's tests, written in the classic layout: a seven-line header, one
// object that the reader always passes over, then the objects that make the page.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <string>
#include <string_view>

#include "index/Convert.h"

inline constexpr std::string_view kIndexHead =
    "<HTML>\r\n<HEAD>\r\n<!-- Sitemap 1.0 -->\r\n</HEAD>\r\n<BODY>\r\n<OBJECT type=\"text/site "
    "properties\">\r\n"
    "<UL>\r\n"
    "<LI> <OBJECT type=\"text/sitemap\">\r\n<param name=\"Name\" value=\"Never shown\">\r\n"
    "<param name=\"Name\" value=\"Never shown either\">\r\n<param name=\"Local\" "
    "value=\"skipped.htm\">\r\n"
    "</OBJECT>\r\n";
inline constexpr std::string_view kIndexTail = "</UL>\r\n</BODY></HTML>\r\n";

inline std::string IndexObject(std::string_view keywordLine, std::string_view title,
                               std::string_view target) {
    std::string object = "<LI> <OBJECT type=\"text/sitemap\">\r\n";
    object.append(keywordLine).append("\r\n");
    object.append("<param name=\"Name\" value=\"").append(title).append("\">\r\n");
    object.append("<param name=\"Local\" value=\"").append(target).append("\">\r\n");
    object.append("</OBJECT>\r\n");
    return object;
}

inline std::string IndexWithEntry(std::string_view keywordLine, std::string_view title = "Topic",
                                  std::string_view target = "topic.htm") {
    return std::string(kIndexHead).append(IndexObject(keywordLine, title, target)).append(kIndexTail);
}

// An index of count keywords with a topic each: a page of a few lines for every keyword.
inline std::string IndexWithKeywords(int count) {
    std::string index(kIndexHead);
    for (int i = 0; i < count; ++i) {
        const std::string n = std::to_string(i);
        index.append(IndexObject("<param name=\"Name\" value=\"Keyword " + n + "\">", "Topic " + n,
                                 "topic" + n + ".htm"));
    }
    return index.append(kIndexTail);
}

inline std::string IndexWithKeyword(std::string_view keyword, std::string_view title = "Topic") {
    return IndexWithEntry(std::string("<param name=\"Name\" value=\"").append(keyword).append("\">"), title);
}

inline void WriteBytes(const QString &path, std::string_view bytes) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) qFatal("cannot write %s", qPrintable(path));
    file.write(bytes.data(), static_cast<qint64>(bytes.size()));
}

inline std::string ReadBytes(const QString &path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return "(missing)";
    const QByteArray all = file.readAll();
    return std::string(all.constData(), static_cast<std::size_t>(all.size()));
}

// QCOMPARE prints QByteArray differences readably; std::string it cannot.
inline QByteArray Bytes(std::string_view bytes) {
    return QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size()));
}
