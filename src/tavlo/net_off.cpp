// SPDX-License-Identifier: Zlib
// A build without network play (the browser's, which has no UDP): the network entry points
// with no socket behind them. A network role asked for on the command line (two or three
// arguments) ends the game with a line that says so, since this copy could only fail to reach
// the other player.
#include <cstdio>
#include <cstdlib>

#include "game.h"

void net_setup(int argc, char **, MainVars &) {
    if (argc != 3 && argc != 4) return; // playing alone
    printf("This build of Tavlo has no network play: start it with no arguments to play "
           "alone\n");
    exit(1);
}

// No role can be taken, so a network match never runs, nothing waits for a peer and there is
// nothing to end.
void net_quit(MainVars &, bool) {}
bool network_step(MainVars &, bool) {
    return false;
}
bool peer_wait_over(MainVars &) {
    return true;
}
void rest_for_peer() {}
void net_finish() {}
void net_last_marker() {}
