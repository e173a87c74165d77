// SPDX-License-Identifier: Zlib
// Definitions and initial values of the shared game state (see state.h).
#include "state.h"

int sound = 1;
std::atomic<int> spress{1};
int full = 0;
int mode = 0;
int playing = 0;
int count = 0;
int ppause = 0;
char VERSION[20] = "Tavlo v0.6";

int scorep = 0;
int scoree = 0;
int bounced = 0;
int btime = 0;
int bav = 0;
int btc = 0;
int xac = 0;
int l = 0;

time_t st = 0;
time_t stc = 0;
time_t nowc = 0;
int timerc = 0;
std::atomic<int> timern2{0};
int timern = 0;

int mi = 0;
int mj = 0;
int mj2 = 0;
int j = 0;

Font *Font1 = nullptr;
Font *Font2 = nullptr;
Font *Font3 = nullptr;
Font *Font4 = nullptr;

SDL_Surface *back = nullptr;
SDL_Surface *back2 = nullptr;
SDL_Surface *back3 = nullptr;
SDL_Surface *back4 = nullptr;
SDL_Surface *back5 = nullptr;
SDL_Surface *midring = nullptr;
SDL_Surface *ring = nullptr;
SDL_Surface *ball = nullptr;
SDL_Surface *ball2 = nullptr;
SDL_Surface *paddle = nullptr;
SDL_Surface *paddle2 = nullptr;
SDL_Surface *paddle3 = nullptr;
SDL_Surface *paddle4 = nullptr;
SDL_Surface *paddle5 = nullptr;
SDL_Surface *icon = nullptr;
SDL_Surface *screen = nullptr;

Mix_Chunk *hit_paddle = nullptr;
Mix_Chunk *hit_wall = nullptr;
Mix_Chunk *win_snd = nullptr;
Mix_Chunk *lose_snd = nullptr;
Mix_Chunk *menu_snd = nullptr;
Mix_Chunk *click_snd = nullptr;

float x[2] = {0, 0};
float y[2] = {0, 0};
float xs[2] = {0, 0};
float ys[2] = {0, 0};
float ej[3] = {0, 0, 0};
float es[3] = {0, 0, 0};
float grav = 0.1f;

TrailPoint xa[TRAIL_LEN];
TrailPoint xb[TRAIL_LEN];

int df = 0;
float xinc = 0;
float yinc = 0;
float xinc2 = 0;
float yinc2 = 0;

int server = ROLE_NONE;
int PORT = 0;
const char *SRV_IP = nullptr;
int s = 0;
sockaddr_in si_me;
sockaddr_in si_other;
int slen = 16;
char buf[512];
int sr = 0;
int got_state = 0;
int quitting = 0;
int owed = 0;

int pacing = 1;
int rally_pause_ms = 1000;
long long frozen_ms = -1;
