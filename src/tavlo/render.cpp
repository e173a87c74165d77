// The play field. (Placeholder.)
#include "game.h"

void DrawIMG(SDL_Surface *, int, int) {}
void DrawBall(SDL_Surface *, int, int) {}
void draw_field() {}
