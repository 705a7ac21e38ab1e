#!/usr/bin/env bash
# Completes words the way bash does with the completion file $1, for the built programs
# segvane-query $2, segvane-diff $3 and segvane-mllp $4, and compares the offers.
source "$1"
query=$2 diff=$3 mllp=$4
status=0

# expect OFFERS PROGRAM WORD...: completing the last WORD after PROGRAM offers OFFERS (space
# separated; nothing means the shell falls back to file names).
expect() {
    local want=$1
    shift
    COMP_WORDS=("$@")
    COMP_CWORD=$(($# - 1))
    _segvane_complete "$1" "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
    if [[ "${COMPREPLY[*]}" != "$want" ]]; then
        echo "completing '${*:2}' for ${1##*/}: got '${COMPREPLY[*]}', expected '$want'"
        status=1
    fi
}

expect '--where' "$query" --wh
expect '--max-message' "$query" -n --max
expect '--count --csv' "$query" --c
expect '' "$query" --where PID-3=1 exa
expect '--key' "$diff" --ke
expect '--version' "$diff" --ver
expect 'listen' "$mllp" l
expect 'send' "$mllp" s
expect '--timeout' "$mllp" send --tim
expect '--tls-cert --tls-key' "$mllp" listen --tls-
expect '' "$mllp" send localhost:2575 exa
exit $status
