// Network play. (Placeholder.)
#include <cstdio>
#include <cstdlib>

#include "game.h"

void diep(const char *label) {
    perror(label);
    exit(1);
}
void start_server() {}
void connect_server() {}
void net_setup(int, char **, MainVars &) {}
void net_quit(MainVars &m) { m.done = 1; }
void net_step(MainVars &) {}
