// The computer paddles. (Placeholder.)
#include "game.h"

float ai(float, int) { return 0; }
void move_paddles(MainVars &) {}
