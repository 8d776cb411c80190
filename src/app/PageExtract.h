// Turning the index file named in the window into page bytes, in the character set the index's own
// bytes call for, so the title typed in the window sits in the page in the same encoding as the rest.
#pragma once

#include <QString>
#include <stdexcept>
#include <string>

#include "app/PageText.h"

namespace quorvel {

struct ExtractedPage {
    std::string bytes;
    PageCharset charset = PageCharset::Utf8;
};

// The title (or, for the default title, the index path) has a character the page's set cannot hold.
class TextNotInCharset : public std::runtime_error {
public:
    TextNotInCharset(bool inTitle, PageCharset charset);
    bool InTitle() const { return inTitle_; }
    PageCharset Charset() const { return charset_; }

private:
    bool inTitle_;
    PageCharset charset_;
};

// Reads the index at indexPath, or the keyword index inside a compiled help file there, and composes
// its page with titleText (empty: the default title naming indexPath as typed). Throws TextNotInCharset,
// or quorvel::IndexReadError when the file cannot be read.
ExtractedPage ExtractPage(const QString &indexPath, const QString &titleText);

}  // namespace quorvel
