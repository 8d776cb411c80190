/*
 * Holds the page's fixed wording in English and twelve translated rows, and picks one by language
 * tag. PageWordsFor has TableKey reduce the tag to the key of a row, then looks that row up; a tag
 * that leads to no row ends at the English words. Texts with a placeholder such as {title} are
 * completed afterwards by FillIn. The tables are constants, so nothing here changes at run time.
 */
#include "index/html5/PageWords.h"

#include <array>
#include <utility>

#include "index/text/Ascii.h"

namespace quorvel::html5 {

namespace {

// The words in UTF-8, as this file is written. Counts use the language's own plural forms; a language
// with one form gives it as other only.
constexpr PageWords kEnglish = {
    "Filter keywords",
    "Letters",
    "Symbols",
    "Other scripts",
    "No keyword holds these words.",
    "{n} matching keyword",
    "",
    "",
    "{n} matching keywords",
    "Generated HTML Index",
    "Generated HTML Index from {file}",
    "This index has no entries.",
    "See also:",
    "Site",
    "Start",
    "Contents",
    "Index",
    "Contents: {title}",
    "Index: {title}",
};

// Each row is filled by position, in the same order as kEnglish, so a text left out or added
// shifts those after it into the wrong member. The four count texts run one, few, many, other, and
// an empty one marks a form the row does not give. Keys are in lower case because TableKey lowers
// the tag before comparing. Keep the 12 equal to the number of rows: a spare row would have an
// empty key, which is what TableKey returns for an unknown language, and its blank words would be
// shown instead of the English ones.
constexpr std::array<std::pair<std::string_view, PageWords>, 12> kTranslations = {{
    {"de",
     {"Stichwörter filtern", "Buchstaben", "Symbole", "Andere Schriften",
      "Kein Stichwort enthält diese Wörter.", "{n} passendes Stichwort", "", "", "{n} passende Stichwörter",
      "Erzeugter HTML-Index", "HTML-Index, erzeugt aus {file}", "Dieser Index hat keine Einträge.",
      "Siehe auch:", "Website", "Start", "Inhalt", "Index", "Inhalt: {title}", "Index: {title}"}},
    {"fr",
     // French sets a no-break space before a colon.
     {"Filtrer les mots-clés", "Lettres", "Symboles", "Autres écritures",
      "Aucun mot-clé ne contient ces mots.", "{n} mot-clé correspondant", "",
      "{n} de mots-clés correspondants", "{n} mots-clés correspondants", "Index HTML généré",
      "Index HTML généré à partir de {file}", "Cet index ne contient aucune entrée.", "Voir aussi\u00a0:",
      "Site", "Accueil", "Sommaire", "Index", "Sommaire\u00a0: {title}", "Index\u00a0: {title}"}},
    {"es",
     {"Filtrar palabras clave", "Letras", "Símbolos", "Otras escrituras",
      "Ninguna palabra clave contiene estas palabras.", "{n} palabra clave coincidente", "",
      "{n} de palabras clave coincidentes", "{n} palabras clave coincidentes", "Índice HTML generado",
      "Índice HTML generado a partir de {file}", "Este índice no tiene entradas.", "Véase también:", "Sitio",
      "Inicio", "Contenido", "Índice", "Contenido: {title}", "Índice: {title}"}},
    {"it",
     {"Filtra le parole chiave", "Lettere", "Simboli", "Altre scritture",
      "Nessuna parola chiave contiene queste parole.", "{n} parola chiave corrispondente", "",
      "{n} di parole chiave corrispondenti", "{n} parole chiave corrispondenti", "Indice HTML generato",
      "Indice HTML generato da {file}", "Questo indice non ha voci.", "Vedi anche:", "Sito", "Inizio",
      "Sommario", "Indice", "Sommario: {title}", "Indice: {title}"}},
    {"nl",
     {"Trefwoorden filteren", "Letters", "Symbolen", "Andere schriften",
      "Geen enkel trefwoord bevat deze woorden.", "{n} overeenkomend trefwoord", "", "",
      "{n} overeenkomende trefwoorden", "Gegenereerde HTML-index", "HTML-index gegenereerd uit {file}",
      "Deze index heeft geen items.", "Zie ook:", "Site", "Start", "Inhoud", "Index", "Inhoud: {title}",
      "Index: {title}"}},
    {"sv",
     {"Filtrera nyckelord", "Bokstäver", "Symboler", "Andra skriftsystem",
      "Inget nyckelord innehåller de här orden.", "{n} matchande nyckelord", "", "",
      "{n} matchande nyckelord", "Genererat HTML-register", "HTML-register genererat från {file}",
      "Det här registret har inga poster.", "Se även:", "Webbplats", "Start", "Innehåll", "Register",
      "Innehåll: {title}", "Register: {title}"}},
    {"pl",
     {"Filtruj słowa kluczowe", "Litery", "Symbole", "Inne pisma",
      "Żadne słowo kluczowe nie zawiera tych słów.", "{n} pasujące słowo kluczowe",
      "{n} pasujące słowa kluczowe", "{n} pasujących słów kluczowych", "{n} pasującego słowa kluczowego",
      "Wygenerowany indeks HTML", "Indeks HTML wygenerowany z {file}", "Ten indeks nie zawiera haseł.",
      "Zobacz też:", "Witryna", "Start", "Spis treści", "Indeks", "Spis treści: {title}", "Indeks: {title}"}},
    {"ru",
     {"Фильтр ключевых слов", "Буквы", "Символы", "Другие письменности",
      "Ни одно ключевое слово не содержит этих слов.", "{n} подходящее ключевое слово",
      "{n} подходящих ключевых слова", "{n} подходящих ключевых слов", "{n} подходящего ключевого слова",
      "Созданный HTML-указатель", "HTML-указатель, созданный из {file}", "В этом указателе нет записей.",
      "См. также:", "Сайт", "Начало", "Содержание", "Указатель", "Содержание: {title}",
      "Указатель: {title}"}},
    {"ja",
     {"キーワードを絞り込む", "頭文字", "記号", "その他の文字", "これらの語を含むキーワードはありません。",
      "", "", "", "一致するキーワード: {n} 件", "生成された HTML 索引", "{file} から生成された HTML 索引",
      "この索引には項目がありません。", "関連項目:", "サイト", "ホーム", "目次", "索引", "目次：{title}",
      "索引：{title}"}},
    {"zh",
     {"筛选关键词", "首字母", "符号", "其他文字", "没有包含这些词的关键词。", "", "", "",
      "{n} 个匹配的关键词", "生成的 HTML 索引", "由 {file} 生成的 HTML 索引", "此索引没有条目。",
      "另请参阅：", "网站", "首页", "目录", "索引", "目录：{title}", "索引：{title}"}},
    {"zh-hant",
     {"篩選關鍵字", "首字", "符號", "其他文字", "沒有包含這些詞的關鍵字。", "", "", "", "{n} 個符合的關鍵字",
      "產生的 HTML 索引", "由 {file} 產生的 HTML 索引", "此索引沒有條目。", "另請參閱：", "網站", "首頁",
      "目錄", "索引", "目錄：{title}", "索引：{title}"}},
    {"ko",
     {"키워드 필터", "첫 글자", "기호", "기타 문자", "이 단어가 모두 들어 있는 키워드가 없습니다.", "", "",
      "", "일치하는 키워드 {n}개", "생성된 HTML 색인", "{file}에서 생성된 HTML 색인",
      "이 색인에는 항목이 없습니다.", "참고 항목:", "사이트", "처음", "목차", "색인", "목차: {title}",
      "색인: {title}"}},
}};

// The row of the table for a tag: Chinese in traditional characters by its script or, without one, by
// the regions that write them; any other language by its first subtag.
std::string_view TableKey(std::string_view language) {
    std::string tag;
    // Brings both spellings of a tag to one form: "zh_TW" and "zh-tw" both become "zh-tw".
    for (const char c : language) tag += c == '_' ? '-' : AsciiLower(c);
    // Without a hyphen find gives npos and substr takes the whole tag, so "de" and "de-AT" both
    // give "de".
    const std::string_view primary = std::string_view(tag).substr(0, tag.find('-'));
    if (primary == "zh") {
        // A script named in the tag outranks the region: "zh-Hans-HK" gives "zh" although Hong
        // Kong is among the regions, while "zh-HK" gives "zh-hant". Plain "zh" has neither and
        // stays "zh".
        const bool traditional =
            tag.find("-hant") != std::string::npos ||
            (tag.find("-hans") == std::string::npos &&
             (tag.find("-tw") != std::string::npos || tag.find("-hk") != std::string::npos ||
              tag.find("-mo") != std::string::npos));
        return traditional ? "zh-hant" : "zh";
    }
    for (const auto &[key, words] : kTranslations) {
        // Returns the table's key and not the equal primary, which is a view into the local tag
        // and would dangle once this function returns. The "zh-hant" row cannot match here, as
        // primary holds no hyphen.
        if (key == primary) return key;
    }
    return {};
}

}  // namespace

// The reference is to a constant that lives as long as the program, so a caller may keep it.
const PageWords &PageWordsFor(std::string_view language) {
    const std::string_view key = TableKey(language);
    for (const auto &[row, words] : kTranslations) {
        if (row == key) return words;
    }
    // Reached for a language without a row: "pt-BR" is cut to "pt", TableKey finds no such key and
    // returns an empty one, and no row has that.
    return kEnglish;
}

// Replaces every {name} in text with value; name comes without its braces. The value goes in as it
// is, not escaped for HTML, and a text without the placeholder comes back unchanged.
std::string FillIn(std::string_view text, std::string_view name, std::string_view value) {
    std::string placeholder(1, '{');
    placeholder.append(name).push_back('}');
    std::string filled;
    for (std::size_t at = 0;;) {
        const std::size_t found = text.find(placeholder, at);
        // Copies the stretch before the placeholder, or the whole rest when there is none. For
        // "Index: {title}" the placeholder is found at 7, so "Index: " is copied, the value
        // follows and at becomes 14, the text's size; the next search finds nothing, an empty rest
        // is added and the loop ends.
        filled += text.substr(at, found == std::string_view::npos ? std::string_view::npos : found - at);
        if (found == std::string_view::npos) return filled;
        filled += value;
        // The search goes on in text behind the placeholder, not in filled, so a value that itself
        // contains "{title}" is kept literally and cannot make the loop run forever.
        at = found + placeholder.size();
    }
}

}  // namespace quorvel::html5
