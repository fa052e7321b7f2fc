# The verdict of one case of a checker's test, sourced by the tests of tools/'s checkers: counts it in passed
# or failed and says so.
passed=0
failed=0

# judge <case> <wanted status> <status> <output> <lines the output must hold, one a line>
judge() {
    local name=$1 status=$2 actual=$3 output=$4 wanted=$5 line ok=1
    [ "$actual" = "$status" ] || ok=
    while IFS= read -r line; do
        [ -z "$line" ] || grep -qxF -- "$line" <<<"$output" || ok=
    done <<<"$wanted"
    if [ -n "$ok" ]; then
        passed=$((passed + 1))
        echo "ok     $name"
    else
        failed=$((failed + 1))
        printf 'FAILED %s: status %s (wanted %s), output:\n%s\nwanted lines:\n%s\n' "$name" "$actual" "$status" \
            "$output" "$wanted"
    fi
}
