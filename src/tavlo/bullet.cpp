// Bullet time. (Placeholder.)
#include "game.h"

void bullet_start(const MainVars &) {}
void bullet_end() {}
