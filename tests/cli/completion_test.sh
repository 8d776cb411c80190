#!/usr/bin/env bash
# hhk2html's bash completion, run through bash-completion as a shell would: the options it offers are
# exactly those --help documents, option values come from their lists, and operands are index files.
#   completion_test.sh COMPLETION_SCRIPT HHK2HTML
set -uo pipefail
completion=$1 program=$2
source /usr/share/bash-completion/bash_completion
source "$completion"
compopt() { :; } # only works while readline completes; nospace is no part of what is checked

# Completes LINE (ending where the cursor is) as readline would split it, '=' a word of its own, and
# prints the candidates one a line, sorted.
candidates() {
    local line=$1 word
    COMP_WORDS=()
    for word in $line; do
        if [[ $word == ?*=* ]]; then
            COMP_WORDS+=("${word%%=*}" "=" "${word#*=}")
        else
            COMP_WORDS+=("$word")
        fi
    done
    [[ $line == *" " ]] && COMP_WORDS+=("")
    COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
    COMP_LINE=$line COMP_POINT=${#line}
    COMPREPLY=()
    _hhk2html hhk2html "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
    printf '%s\n' "${COMPREPLY[@]}" | sort
}

failures=0
expect() {
    local line=$1 want=$2 got
    got=$(candidates "$line" | paste -sd ' ')
    if [[ $got != "$want" ]]; then
        echo "FAIL: '$line' offers [$got], not [$want]"
        failures=$((failures + 1))
    fi
}

# The options column of --help: "  -t, --title=TITLE    title ..." gives -t and --title=.
documented=$("$program" --help | grep -E '^ +-' | sed -E 's/^ +//; s/  .*//' | grep -oE -- '-{1,2}[a-z]+=?' |
    sort -u | paste -sd ' ')
expect "hhk2html -" "$documented"
expect "hhk2html --re" "--reader="
expect "hhk2html --reader=" "exact sitemap"
expect "hhk2html --reader " "exact sitemap"
expect "hhk2html --format=h" "html5"
expect "hhk2html --order=" "index language"
expect "hhk2html -t " ""
expect "hhk2html --encoding=windows-125" "$(printf 'windows-125%s ' {0..8} | sed 's/ $//')"
expect "hhk2html --encoding=UTF-1" "UTF-16 UTF-16BE UTF-16LE"

folder=$(mktemp -d)
trap 'rm -rf "$folder"' EXIT
cd "$folder" && mkdir site && touch a.hhk B.CHM toc.hhc notes.txt page.htm
expect "hhk2html " "B.CHM a.hhk site toc.hhc"
expect "hhk2html -t Title " "B.CHM a.hhk site toc.hhc"
expect "hhk2html -o " "page.htm site"
expect "hhk2html --topics=" "site"
expect "hhk2html --site=" "site"
expect "hhk2html -- " "B.CHM a.hhk site toc.hhc"

[[ $failures -eq 0 ]] || exit 1
echo "completion offers what hhk2html takes"
