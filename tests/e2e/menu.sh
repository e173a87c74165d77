#!/bin/bash
# SPDX-License-Identifier: Zlib
# The menus in the real window: the mode menu opens with "Regular." highlighted, the pointer
# moves the highlight, a click on "Regular." opens the level menu and Esc goes back; s shows
# "SOUND: OFF" over the menu; "Kickups." starts a match that p pauses and Esc leaves; Esc in
# the mode menu says "BYE" and the game ends with status 0.
set -u
source "$(dirname "$0")/lib.sh"
e2e_start_x

SHOT="$E2E_TMP/shot.txt"

# Takes one picture of the part of the window that every check reads (x 130..429,
# y 130..359), as one "x y r g b" line per pixel: a plain PPM cut apart with od is much
# cheaper than ImageMagick's own text output on a busy machine.
snap() {
    import -window root -crop "300x230+$((ORIGIN[0] + 130))+$((ORIGIN[1] + 130))" +repage \
        -depth 8 ppm:- 2>/dev/null | tail -c $((300 * 230 * 3)) | od -An -v -tu1 -w3 |
        awk '{n = NR - 1; print n % 300 + 130, int(n / 300) + 130, $1, $2, $3}' >"$SHOT"
}

# The pixels of the box W x H at (X, Y) of the last picture, one "x y r g b" line each.
box_pixels() {
    awk -v x0="$1" -v y0="$2" -v x1=$(($1 + $3)) -v y1=$(($2 + $4)) \
        '$1 >= x0 && $1 < x1 && $2 >= y0 && $2 < y1' "$SHOT"
}

# The largest blue value in a box: the menu font is white-blue (blue 255), its highlighted
# copy the same scaled to 155/255.
max_blue() { box_pixels "$@" | awk '{if ($5 > m) m = $5} END {print m + 0}'; }

lit() { box_pixels "$@" | awk '$3 + $4 + $5 > 0 {n++} END {print n + 0}'; }

# A fingerprint of a box, to tell whether two pictures show the same thing there.
print_of() { box_pixels "$@" | md5sum | cut -c1-32; }

# Hover boxes of the four entries: x 200..370, y 200 + 40 (e - 1) .. + 30.
entry_blue() { max_blue 200 $((160 + 40 * $1)) 171 31; }

# Entry N is in the highlighted grey and the other three in the plain font.
highlight_is() {
    local e b
    for e in 1 2 3 4; do
        b=$(entry_blue "$e")
        if [ "$e" = "$1" ]; then
            ((b >= 120 && b <= 170)) || return 1
        else
            ((b >= 200)) || return 1
        fi
    done
}

# The largest blue of each entry, for the failure messages.
blues() { for e in 1 2 3 4; do printf '%s ' "$(entry_blue "$e")"; done; }

# Takes pictures until CONDITION holds, for up to 10 s: on a busy machine the game may take
# a while to handle the input and draw again.
settle() {
    for _ in $(seq 20); do
        snap
        "$@" && return 0
        sleep 0.5
    done
    return 1
}

same() { [ "$(print_of "${@:2}")" = "$1" ]; }
differs() { ! same "$@"; }
gap_black() { [ "$(lit 230 230 200 10)" = 0 ]; }

# Presses KEY and looks for what it shows for a fraction of a second. On a busy machine one
# picture can take longer than that, so the game is stopped (SIGSTOP) while each picture is
# taken and let run a few milliseconds between them: once the message is up, the game is
# caught in its pause with the message on the screen. Succeeds when CONDITION holds.
key_shows() {
    local key=$1
    shift
    xdotool key "$key"
    for _ in $(seq 40); do
        kill -STOP "$GAME_PID" 2>/dev/null || return 1
        snap
        "$@" && { kill -CONT "$GAME_PID"; return 0; }
        kill -CONT "$GAME_PID"
        sleep 0.02
    done
    return 1
}

# The pointer starts off the window, so the first highlight is the game's own. (The centre of
# the screen, where Xvfb starts the pointer, lies on "Kickups.")
xdotool mousemove 0 0
e2e_launch
win=$(e2e_wait_window "$GAME_PID") || e2e_fail "no window named \"$WIN_NAME\""
read -r -a ORIGIN < <(e2e_origin "$win")
e2e_focus "$win"
settle highlight_is 1 || e2e_fail "at start: Regular. is not the highlighted entry (blues $(blues))"
kickups=$(print_of 200 240 171 31)
title=$(print_of 130 130 300 30)

e2e_move "$win" 260 255
settle highlight_is 2 || e2e_fail "the pointer on Kickups. does not highlight it (blues $(blues))"

e2e_move "$win" 260 215
settle highlight_is 1 || e2e_fail "the pointer on Regular. does not highlight it (blues $(blues))"
e2e_click
settle differs "$title" 130 130 300 30 || e2e_fail "the click did not open the level menu"
differs "$kickups" 200 240 171 31 || e2e_fail "the level menu still shows Kickups."
highlight_is 1 || e2e_fail "the level menu does not open on Easy. (blues $(blues))"

e2e_key Escape
settle same "$title" 130 130 300 30 || e2e_fail "Esc did not return to the mode menu"
same "$kickups" 200 240 171 31 || e2e_fail "the mode menu entries are not back"
highlight_is 1 || e2e_fail "back in the mode menu, Regular. is not highlighted (blues $(blues))"

# The rows y 230..239 lie between "Regular." and "Kickups.": black in the menu, the top of
# "SOUND: OFF" while the message shows.
gap_black || e2e_fail "the gap between the entries is not black"
message_shown() { ! gap_black; }
key_shows s message_shown || e2e_fail "s did not show the sound message"
settle gap_black || e2e_fail "the menu did not come back after the sound message"

# "Kickups." starts a match: the play field replaces the menu (its background is not black
# where the menu has its gap), and after the countdown p shows the pause screen, black but for
# the title and "Paused." in the highlighted grey at 200, 200. p again goes on playing and Esc
# goes back to the mode menu.
field_shown() { ! gap_black && differs "$title" 130 130 300 30; }
paused_shown() {
    local b
    b=$(entry_blue 1)
    gap_black && [ "$(lit 130 130 300 30)" = 0 ] && ((b >= 120 && b <= 170))
}
e2e_move "$win" 600 440 # off the entries, or the hover would undo the arrow key
xdotool key Down
sleep 0.3
xdotool key Return
settle field_shown || e2e_fail "Kickups. did not show the play field"
sleep 4.5 # the countdown lasts three to four seconds; p does nothing before play runs
for attempt in 1 2 3; do
    xdotool key p
    settle paused_shown && break
    [ "$attempt" = 3 ] && e2e_fail "p did not show the pause screen (blues $(blues))"
done
xdotool key p
settle field_shown || e2e_fail "p on the pause screen did not bring the play field back"
e2e_key Escape
settle highlight_is 1 || e2e_fail "Esc in play did not return to the mode menu (blues $(blues))"

# The farewell screen is black but for "BYE" at 310, 230.
bye_shown() { [ "$(lit 200 200 100 30)" = 0 ] && [ "$(lit 310 230 60 28)" -gt 0 ]; }
key_shows Escape bye_shown || e2e_fail "Esc in the mode menu did not show BYE"
e2e_wait_exit "$GAME_PID" 10
[ "$E2E_STATUS" = 0 ] || e2e_fail "exit status $E2E_STATUS after Esc in the mode menu"
echo "ok"
