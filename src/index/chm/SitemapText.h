// Writing a keyword index as an .hhk in the classic layout that help compilers write (tabs, CR LF, one
// parameter a line), for indexes Quorvel puts together itself: from the binary index, or an .hhk with
// its missing titles filled in. Both readers then read it as they read any index. Values are HTML
// text, written as they are given.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace quorvel::chm {

class SitemapText {
public:
    SitemapText();

    // A keyword at level (0 for the top); a level deeper than the next is taken as the next.
    void Keyword(std::size_t level, std::string_view text);
    // The keyword's own page, which makes it a link.
    void KeywordTarget(std::string_view local);
    // A topic; one without a file is a name alone.
    void Topic(std::string_view title, std::optional<std::string_view> local);
    void SeeAlso(std::string_view keyword);
    // The bytes written since the last call, for writing out in pieces.
    std::string Take();
    std::size_t Size() const { return out_.size(); }
    // Closes what is open; then Take() gives the rest.
    void Finish();

private:
    void EndObject();
    void Param(std::string_view name, std::string_view value);
    void Open();
    void Close();

    std::string out_;
    std::size_t depth_ = 0;
    bool inObject_ = false;
};

}  // namespace quorvel::chm
