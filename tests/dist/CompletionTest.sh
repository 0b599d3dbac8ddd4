#!/usr/bin/env bash
# tarvek-cli's bash completion as bash-completion runs it, in a folder of recordings in
# several letter cases, other files and a subfolder.
# Usage: CompletionTest.sh COMPLETION TARVEK-CLI WORK-FOLDER
set -u
completion=$1 cli=$2 work=$3
source /usr/share/bash-completion/bash_completion
source "$completion"
rm -rf "$work" && mkdir -p "$work/trials" && cd "$work" || exit 1
touch a.wdq B.WDQ c.Wdh d.whc e.c3d F.C3D notes.txt wdq
failures=0

# The completions, sorted, at the end of "tarvek-cli LINE"; the words are split as bash
# splits them, at blanks and around "=".
complete_line() {
    local word
    COMP_WORDS=("$cli")
    for word in $1; do
        if [[ $word == *=* ]]; then
            COMP_WORDS+=("${word%%=*}" "=" "${word#*=}")
        else
            COMP_WORDS+=("$word")
        fi
    done
    [[ -z $1 || $1 == *' ' ]] && COMP_WORDS+=("")
    COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
    COMP_LINE="$cli $1"
    COMP_POINT=${#COMP_LINE}
    COMPREPLY=()
    _tarvek_cli "$cli" "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
    printf '%s\n' "${COMPREPLY[@]}" | LC_ALL=C sort | paste -sd' '
}

expect() {
    local actual
    actual=$(complete_line "$2")
    if [[ $actual != "$1" ]]; then
        echo "tarvek-cli $2<TAB>: '$actual', expected '$1'"
        failures=$((failures + 1))
    fi
}

recordings="B.WDQ a.wdq c.Wdh d.whc trials"
expect "$recordings" ""
expect "$recordings" "-r "
# What --csv and --info read: C3D files too.
expect "B.WDQ F.C3D a.wdq c.Wdh d.whc e.c3d trials" "--info --json "
expect "B.WDQ F.C3D a.wdq c.Wdh d.whc e.c3d trials" "--csv -o out "
expect "trials" "tr"
expect "trials" "-o "
expect "trials" "--output-dir="
expect "" "--version "
expect "--json" "--js"

# Every option of --help, and only those, once the "=" of those that take a value is set aside.
options=$("$cli" --help | grep -oE -- '--[a-z][a-z-]*' | LC_ALL=C sort -u | paste -sd' ')
offered=$(complete_line "--" | tr -d '=' | tr ' ' '\n' | grep -- '^--' | LC_ALL=C sort -u | paste -sd' ')
[[ $offered == "$options" ]] || { echo "--help gives '$options', completion '$offered'"; failures=$((failures + 1)); }

echo "$failures failed"
[[ $failures -eq 0 ]]
