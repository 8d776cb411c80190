// The page is bytes, the viewer holds characters. These helpers move between the two without losing a
// byte: UTF-8 when the bytes are valid UTF-8, otherwise Windows-1252 in a lossless form where every
// byte is one character and back.
#pragma once

#include <QString>
#include <QStringView>
#include <optional>
#include <string>
#include <string_view>

namespace quorvel {

enum class PageCharset { Utf8, Windows1252 };

// The name users know the set by, for messages.
QString CharsetName(PageCharset charset);

// Page bytes to the viewer's text, each CR LF becoming one line break. UTF-8 input must be valid;
// Windows-1252 never fails.
QString PageToViewerText(std::string_view bytes, PageCharset charset);

// Characters to bytes, or nothing when a character has no byte form in the set.
std::optional<std::string> EncodePageText(QStringView text, PageCharset charset);

// The viewer's text as page bytes: every line break becomes CR LF. Nothing when a character has no
// byte form in the set.
std::optional<std::string> ViewerTextToPageBytes(const QString &viewerText, PageCharset charset);

}  // namespace quorvel
