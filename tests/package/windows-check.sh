# The part check-nsis and check-zip share (sourced, not run): a wine of the check's own, made in
# a new prefix as on a PC fresh from its installation, and the programs started in it on a virtual
# X server with the platform plugin a PC uses. The caller sets check (its name) and root (the
# check's folder) first.

failures=0
fail() {
    echo "$check: $*" >&2
    failures=$((failures + 1))
}

# One virtual X server for the whole check: the script runs again under xvfb-run.
if [ -z "${KORVAL_CHECK_DISPLAY:-}" ]; then
    exec env KORVAL_CHECK_DISPLAY=1 xvfb-run -a "$0" "$@"
fi

# What an earlier check left mounted in its folder (check-zip's read-only disk) goes first.
while read -r mounted; do
    umount "$mounted" 2>/dev/null || umount -l "$mounted" 2>/dev/null || true
done < <(findmnt -rn -o TARGET 2>/dev/null | grep -F "$root/" | sort -r || true)
rm -rf "$root"
mkdir -p "$root/home"
# The prefix's user folders (Documents...) lead to HOME: a folder of the check's own. No menu
# entries of the desktop are made for the shortcuts, no .NET nor Gecko asked for, and the programs
# run with the platform plugin they ship (no offscreen one), alone (no folder on their path).
export HOME=$root/home WINEPREFIX=$root/wine WINEARCH=win64 WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d" LC_ALL=C.UTF-8
unset QT_QPA_PLATFORM WINEPATH
if ! wine wineboot --init >"$root/wineboot.log" 2>&1; then
    cat "$root/wineboot.log" >&2
    echo "$check: wine cannot make its prefix" >&2
    exit 1
fi
# at_exit COMMAND: run as the check ends, whatever ends it.
exit_commands="wineserver --kill 2>/dev/null || true"
at_exit() { exit_commands="$1; $exit_commands"; }
trap 'eval "$exit_commands"' EXIT
trap 'exit 143' TERM
trap 'exit 130' INT

# The Unix path of a Windows path, its %VARIABLES% filled in as the shell does for a shortcut.
unix_path() {
    local expanded
    expanded=$(wine cmd /c echo "$1" 2>/dev/null | tr -d '\r"')
    winepath -u "$expanded" 2>/dev/null
}

# Runs COMMAND... (a wine command line, started in the background) until FILE exists, at most
# 60 s, then ends every program of the prefix. False when FILE never came; the programs' output
# goes to LOG.
run_until() { # FILE LOG COMMAND...
    local file=$1 log=$2 tries=0
    shift 2
    "$@" >"$log" 2>&1 &
    while [ ! -e "$file" ] && [ $tries -lt 240 ]; do
        sleep 0.25
        tries=$((tries + 1))
    done
    # The programs' windows stay open: the file written, they are ended.
    sleep 0.5
    wineserver --kill 2>/dev/null || true
    wait 2>/dev/null || true
    [ -e "$file" ]
}

# Whether FOLDER/data holds the demo bench converted by KORVAL_IR: each spectrum of BENCH with
# its text file (10.TXT of 1976 lines from 4400 to 450 cm-1) and the CSV file of all values.
check_converted_bench() { # FOLDER BENCH WHAT
    local data=$1/data bench=$2 what=$3 spectrum base
    for spectrum in "$bench"/*.JDX; do
        base=$(basename "$spectrum" .JDX)
        cmp -s "$spectrum" "$data/$base.JDX" || fail "$what: data/$base.JDX is not the demo bench's"
        ls "$data" | grep -qix "$base.TXT" || fail "$what: data/$base.JDX was not converted"
    done
    local text
    text=$(tr -d '\r' <"$data/10.TXT" 2>/dev/null || true)
    [ "$(wc -l <<<"$text")" -eq 1976 ] && [[ "$text" == "4400;"* ]] && [[ "$(tail -n 1 <<<"$text")" == "450;"* ]] ||
        fail "$what: data/10.TXT is not 1976 lines from 4400 to 450 cm-1"
    [ -s "$data/tableau_valeurs.CSV" ] || fail "$what: no data/tableau_valeurs.CSV"
}
