# Argument checks shared by the scripts of tools/: sourced by them, not run.

# whole_number TEXT LEAST MOST: succeeds when TEXT is a whole number written in decimal digits alone (no
# sign, exponent or space) from LEAST to MOST. A number too long for the shell's arithmetic is out of range,
# never wrapped round.
whole_number() {
    local text=$1
    [[ $text =~ ^[0-9]+$ ]] || return 1
    while [[ $text == 0?* ]]; do
        text=${text#0}
    done
    ((${#text} <= 18 && 10#$text >= $2 && 10#$text <= $3))
}

# usage_error USAGE MESSAGE: the message and "usage: USAGE" on standard error, and the script ends with 2.
usage_error() {
    echo "$2" >&2
    echo "usage: $1" >&2
    exit 2
}

# need_whole_number USAGE NAME TEXT LEAST MOST: a usage error unless TEXT is a whole number from LEAST to
# MOST; NAME says which argument (or variable) it is.
need_whole_number() {
    whole_number "$3" "$4" "$5" || usage_error "$1" "$2 must be a whole number from $4 to $5, not \"$3\""
}

# folder_and_count USAGE WHAT NAME DEFAULT-FOLDER DEFAULT-COUNT MOST [FOLDER [COUNT]]: the arguments of a script
# that takes a build folder and a count (a soak's seconds or cycles, named NAME, from 1 to MOST). Sets folder
# (made absolute) and count, or ends with a usage error that WHAT begins.
folder_and_count() {
    local usage=$1 what=$2 name=$3
    (($# <= 8)) || usage_error "$usage" "$what: too many arguments"
    folder=${7:-$4}
    count=${8:-$5}
    [[ -d $folder ]] || usage_error "$usage" "$what: BUILD-DIR $folder is no folder"
    folder=$(cd "$folder" && pwd)
    need_whole_number "$usage" "$what: $name" "$count" 1 "$6"
    count=$((10#$count))
}
