// The simulation step: ball motion and collisions. (Placeholder.)
#include "game.h"

void sim_step(MainVars &) {}
void MoveBall(int) {}
void Bounce(int, int) {}
void Bounce2(int) {}
void Bounce3(int) {}
void BounceBalls() {}
