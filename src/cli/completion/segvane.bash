# Bash completion for segvane-query, segvane-diff and segvane-mllp, installed once under each name
# in share/bash-completion/completions/. A word starting with - completes to the long options the
# program's own --help lists; segvane-mllp's first word to its commands; any other word to file
# names (the -o default fallback).
_segvane_complete() {
    local program=$1 current=$2
    COMPREPLY=()
    if [[ $current == -* ]]; then
        local options
        options=$("$program" --help 2>/dev/null | grep -o -- '--[a-z][a-z-]*' | LC_ALL=C sort -u)
        mapfile -t COMPREPLY < <(compgen -W "$options" -- "$current")
    elif [[ ${program##*/} == segvane-mllp && $COMP_CWORD -eq 1 ]]; then
        mapfile -t COMPREPLY < <(compgen -W 'send listen' -- "$current")
    fi
}
complete -o default -F _segvane_complete segvane-query segvane-diff segvane-mllp
