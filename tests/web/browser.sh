#!/bin/bash
# SPDX-License-Identifier: Zlib
# The browser build in headless Chromium (browser_test.py), against the desktop game's own
# mode menu, taken here from its window under Xvfb as the reference picture.
#
# usage: tests/web/browser.sh GAME-BINARY SITE-DIR      (run from the project root)
# Ends with status 77 (skipped) when the site has not been built (./web.sh --no-serve) or a
# tool is missing.
set -u
SITE=${2:?usage: $0 GAME-BINARY SITE-DIR}
source "$(dirname "$0")/../e2e/lib.sh"
[ -f "$SITE/index.html" ] || { echo "SKIP: no site in $SITE (./web.sh --no-serve builds it)"; exit 77; }
for tool in chromium Xvfb xdotool import; do
    command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed"; exit 77; }
done
/usr/bin/python3 -c "import websocket" 2>/dev/null ||
    { echo "SKIP: python3-websocket is not installed"; exit 77; }

# The desktop menu as the game first shows it, the pointer off the window.
e2e_start_x
xdotool mousemove 0 0
e2e_launch
win=$(e2e_wait_window "$GAME_PID") || e2e_fail "the desktop game opened no window"
MENU="$E2E_TMP/menu.rgb"
for _ in $(seq 50); do
    sleep 0.2
    import -window "$win" -depth 8 rgb:- 2>/dev/null >"$MENU.new" || continue
    # Two pictures alike and not black: the menu is up and still.
    if [ -s "$MENU" ] && cmp -s "$MENU" "$MENU.new" && [ "$(tr -d '\0' <"$MENU" | wc -c)" -gt 0 ]; then
        break
    fi
    mv "$MENU.new" "$MENU"
done
[ "$(stat -c %s "$MENU")" = $((640 * 480 * 3)) ] || e2e_fail "the desktop menu picture is not 640 x 480"

/usr/bin/python3 "$(dirname "$0")/browser_test.py" "$SITE" "$MENU" || e2e_fail "the browser test failed"
echo "ok"
