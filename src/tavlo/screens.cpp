// Menus and the screens between matches. (Placeholder.)
#include "game.h"

int hover_entry(int, int) { return 0; }
void draw_menu(const MainVars &) {}
void menu_hover(MainVars &) {}
void select_action(MainVars &) {}
void start_match(MainVars &, int) {}
void draw_pause() {}
void draw_countdown(MainVars &) {}
void farewell() {}
