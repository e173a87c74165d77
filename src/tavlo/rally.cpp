// Rally set-up and scoring. (Placeholder.)
#include "game.h"

void init(int) {}
void win_check(int) {}
void win(int) {}
