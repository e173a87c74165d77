// SPDX-License-Identifier: Zlib
// The game's one direct use of Xlib.
#include <X11/Xlib.h>
#include <unistd.h>

void net_last_marker(); // net.cpp, declared in game.h, which this file cannot include

// When the X server goes away, Xlib's default handler calls exit(), whose SDL_Quit then waits
// forever on the dead connection, spinning a core. End at once instead.
static int lost_display(Display *) {
    const char message[] = "Lost the connection to the display\n";
    net_last_marker(); // a network match's other player need not wait for its give-up
    if (write(2, message, sizeof message - 1) < 0) _exit(1);
    _exit(1);
}

void guard_display_loss() {
    XSetIOErrorHandler(lost_display);
}
