#!/bin/sh
# Writes the undeclared code-page indexes the code-page table reads: for each word list in WORDS
# (codepage-words/windows-NNNN.LANG.txt, real words of one language in UTF-8, one a line) and each shape,
# OUT/windows-NNNN-SIZE-FROM.hhk, an index of SIZE keywords from the list's word FROM on, in that code
# page with no charset declared, as a Windows help tool writes one, and OUT/windows-NNNN-SIZE-FROM.keywords,
# its keywords in UTF-8, one a line. Past the end of a list, keywords are two of its words.
#
# usage: make-codepage-indexes.sh WORDS OUT
set -eu
words=$1
out=$2
mkdir -p "$out"
for list in "$words"/windows-*.txt; do
    name=$(basename "$list" .txt)
    codepage=${name%%.*}
    # Five indexes of 20 keywords and two of 50, each from its own part of the list, and one of 200.
    for shape in 20:0 20:20 20:40 20:60 20:80 50:0 50:50 200:0; do
        size=${shape%:*}
        from=${shape#*:}
        index=$out/$codepage-$size-$from
        awk -v size="$size" -v from="$from" '
            { word[NR - 1] = $0 }
            END {
                for (i = 0; i < size && i < NR; ++i) print word[(from + i) % NR]
                for (j = 0; j < size - NR; ++j) {
                    first = j % NR
                    second = (j * 7 + 3 + int(j / NR)) % NR
                    if (second == first) second = (second + 1) % NR
                    print word[first] " " word[second]
                }
            }' "$list" >"$index.keywords"
        awk '
            BEGIN {
                printf "<!DOCTYPE HTML PUBLIC \"-//IETF//DTD HTML//EN\">\r\n<HTML>\r\n<HEAD>\r\n"
                printf "<meta name=\"GENERATOR\" content=\"Microsoft&reg; HTML Help Workshop 4.1\">\r\n"
                printf "<!-- Sitemap 1.0 -->\r\n</HEAD><BODY>\r\n<UL>\r\n"
            }
            {
                printf "\t<LI> <OBJECT type=\"text/sitemap\">\r\n"
                printf "\t\t<param name=\"Name\" value=\"%s\">\r\n", $0
                printf "\t\t<param name=\"Local\" value=\"topic%d.htm\">\r\n", NR
                printf "\t\t</OBJECT>\r\n"
            }
            END { printf "</UL>\r\n</BODY></HTML>\r\n" }' "$index.keywords" |
            iconv -f UTF-8 -t "CP${codepage#windows-}" >"$index.hhk"
    done
done
