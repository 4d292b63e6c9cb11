# shellcheck shell=bash
# What the tests that play the installed game share: the game in a private tmux server of 80x25,
# its screen, keys and glyphs, and the ways across its playfield. Sourced; the test's name, which
# begins what it prints, is $test_name.

# The installed program, or another build of it (CI plays the unpacked source release's); a
# command line of words, so that a program may run it.
game="${ZEP_GAME:-/usr/games/zep}"
scratch="$(mktemp -d "${AUTOPKGTEST_TMP:-${TMPDIR:-/tmp}}/zep-$test_name-XXXXXX")"
socket="$scratch/tmux"
pane=zep:0.0
trap 'tmux -S "$socket" kill-server 2>/dev/null || true; rm -rf "$scratch"' EXIT
export LC_ALL=C.UTF-8

fail() {
    echo "$test_name: $*" >&2
    echo "--- the screen:" >&2
    tmux -S "$socket" capture-pane -p -t "$pane" >&2 2>/dev/null || true
    exit 1
}

screen() { tmux -S "$socket" capture-pane -p -t "$pane"; }
keys() { tmux -S "$socket" send-keys -t "$pane" "$@"; }

# Waits up to $2 seconds for the screen to contain $1.
wait_for() {
    local tries=$(($2 * 20))
    while ((tries-- > 0)); do
        [[ "$(screen)" == *"$1"* ]] && return 0
        sleep 0.05
    done
    return 1
}

# Starts the game, with the environment variables given as NAME=VALUE too. Everything the game
# and the sound library may keep lies in the scratch folder: its home, its runtime folder (where
# PulseAudio's client would look for a server), the record file. Its status, once it ends, is in
# $scratch/status.
start_game() {
    local variables=() variable
    for variable in "$@"; do variables+=(-e "$variable"); done
    mkdir -m 700 "$scratch/home" "$scratch/run" "$scratch/play"
    tmux -S "$socket" -f /dev/null new-session -d -s zep -x 80 -y 25 -c "$scratch/play" \
        -e LANG=C.UTF-8 -e LC_ALL=C.UTF-8 -e TERM=tmux-256color \
        -e HOME="$scratch/home" -e XDG_RUNTIME_DIR="$scratch/run" "${variables[@]}" \
        sh -c "$game; echo \$? >'$scratch/status.tmp' && mv '$scratch/status.tmp' '$scratch/status'; exec sleep 600"
}

# Where each glyph of $2 (a screen) stands, as "row column" lines (1-based; bash counts
# characters in UTF-8).
positions() {
    local row=0 line column
    while IFS= read -r line; do
        row=$((row + 1))
        for ((column = 0; column < ${#line}; column++)); do
            [ "${line:column:1}" = "$1" ] && echo "$row $((column + 1))"
        done
    done <<<"$2"
    return 0
}

# The playfield, once the calibration's second is over: the player and the chaser on it. False,
# with the game over, for a layout that hides the smiley: the chaser placed on it ends the game at
# its first step, and a heart placed on it hides it until the chaser comes.
wait_for_field() {
    local tries=200
    while ((tries-- > 0)); do
        field="$(screen)"
        [[ "$field" != *"ZEP verze"* && "$field" != *"Chces novou hru"* && "$field" == *"☻"* &&
            "$field" == *"☺"* ]] && return 0
        [[ "$field" != *"GAME OVER"* ]] || return 1
        sleep 0.05
    done
    [[ "$field" == *"☺"* ]] || fail "no playfield"
    wait_for "GAME OVER" 60 || fail "the smiley never showed and the game goes on"
    return 1
}

# The keys from the player to a cell, rows first or columns first, as "hearts-passed key...";
# the way must not pass another hazard before it.
walk() {
    local row=$player_row column=$player_column to_row=$1 to_column=$2 rows_first=$3 way=() crosses=0
    local order=(rows columns)
    [ "$rows_first" = 1 ] || order=(columns rows)
    for part in "${order[@]}"; do
        while { [ "$part" = rows ] && ((row != to_row)); } || { [ "$part" = columns ] && ((column != to_column)); }; do
            if [ "$part" = rows ]; then
                if ((to_row > row)); then row=$((row + 1)) way+=(Down); else row=$((row - 1)) way+=(Up); fi
            elif ((to_column > column)); then column=$((column + 1)) way+=(Right)
            else column=$((column - 1)) way+=(Left)
            fi
            if ((row != to_row || column != to_column)); then
                [[ " ${hazards[*]/%/,} " != *" $row $column, "* ]] || { echo "none"; return 0; }
            fi
            [[ " ${hearts[*]/%/,} " != *" $row $column, "* ]] || crosses=$((crosses + 1))
        done
    done
    echo "$crosses ${way[*]}"
}

# The way to the nearest of the cells in the array named $1 that passes no heart (a heart could
# make a new record, which asks for a name) and no hazard, else the nearest that passes no hazard,
# in $best_way, and the cell as "row column" in $target. One arrow at least must come before the
# one onto the cell, so that the smiley is seen moving.
plan() {
    local -n cells="$1"
    local best_distance=99999 cell row column rows_first crosses way distance
    for cell in "${cells[@]}"; do
        read -r row column <<<"$cell"
        for rows_first in 1 0; do
            read -r crosses way <<<"$(walk "$row" "$column" "$rows_first")"
            [ "$crosses" != none ] && (($(wc -w <<<"$way") >= 2)) || continue
            distance=$(($(wc -w <<<"$way") + crosses * 1000))
            if ((distance < best_distance)); then
                best_distance=$distance best_way="$way" target="$row $column"
            fi
        done
    done
    ((best_distance < 99999)) || fail "no way to any of ${cells[*]}"
}

# Takes the keys of the array named $1 but the last one by one, and sees the smiley move with
# each; false when the game ends on the way (the chaser caught it).
walk_along() {
    local -n steps="$1"
    local i tries
    for ((i = 0; i < ${#steps[@]} - 1; i++)); do
        case "${steps[i]}" in
            Up) player_row=$((player_row - 1)) ;; Down) player_row=$((player_row + 1)) ;;
            Left) player_column=$((player_column - 1)) ;; Right) player_column=$((player_column + 1)) ;;
        esac
        keys "${steps[i]}"
        tries=100
        until field="$(screen)" && [ "$(positions "☻" "$field")" = "$player_row $player_column" ]; do
            [[ "$field" != *"GAME OVER"* ]] || return 1
            ((tries-- > 0)) || fail "the smiley did not move to $player_row $player_column with ${steps[i]}"
            sleep 0.02
        done
    done
}

# The glyphs of the playfield just read: the player, the hazards and the hearts.
read_field() {
    read -r player_row player_column < <(positions "☻" "$field")
    mapfile -t hazards < <(positions "‼" "$field")
    mapfile -t hearts < <(positions "♥" "$field")
}

chaser_steps() { # the chaser's steps to the player: it steps along both axes at once
    local rows=$((chaser_row - player_row)) columns=$((chaser_column - player_column))
    rows=${rows#-} columns=${columns#-}
    echo $((rows > columns ? rows : columns))
}


# Game over: the score, a name where the record was beaten, then any key but an arrow for the
# question of a new game.
through_game_over() {
    wait_for "TVOJE SCORE:" 10 || fail "no score at game over"
    [[ "$(screen)" =~ TVOJE\ SCORE:\ *[0-9] ]] || fail "game over shows no number as the score"
    local tries=100
    until [[ "$(screen)" == *"bodu."* || "$(screen)" == *"Vloz sve jmeno"* ]]; do
        ((tries-- > 0)) || fail "game over shows neither the record nor its prompt"
        sleep 0.05
    done
    if [[ "$(screen)" == *"Vloz sve jmeno"* ]]; then
        keys -l "Tester"
        keys Enter
    fi
    tries=100
    until [[ "$(screen)" == *"Chces novou hru (A/N)"* ]]; do
        ((tries-- > 0)) || fail "no question of a new game"
        keys Space
        sleep 0.1
    done
}

# Answers "n" to the question of a new game and sees the program end with status 0.
end_game() {
    keys -l n
    keys Enter
    local tries=100
    until [ -f "$scratch/status" ]; do
        ((tries-- > 0)) || fail "the game did not end after \"n\""
        sleep 0.05
    done
    status="$(cat "$scratch/status")"
    [ "$status" = 0 ] || fail "the game ended with status $status"
    echo "$test_name: ended with status 0"
}

# Answers "a" to the question of a new game, which begins at the title banner, and takes a key
# there.
new_game() {
    keys -l a
    keys Enter
    wait_for "ZEP verze" 10 || fail "no title banner after \"a\""
    keys x
}
