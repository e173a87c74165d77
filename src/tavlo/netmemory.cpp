// SPDX-License-Identifier: Zlib
// What a server remembers of its own steps to judge the returns of a client that plays
// unlocked (net.cpp judges them, a round trip later): the balls at every sub-step, by the
// number of the state that came before the step. The simulation calls down here; this file
// calls no other game file.
#include "game.h"

bool client_judged_late() {
    return mode == MODE_NETWORK && role == ROLE_SERVER && peer_current && s >= 0;
}

// The simulation step of this pass follows the state numbered state_no.
void note_substep(int sub) {
    StepRecord &r = steps_seen[state_no % RETURN_HISTORY];
    if (r.number != state_no || sub < 1 || sub > 5) return;
    for (int i = 0; i < 2; i++) {
        r.x[sub - 1][i] = x[i];
        r.y[sub - 1][i] = y[i];
        r.xs[sub - 1][i] = xs[i];
        r.ys[sub - 1][i] = ys[i];
    }
    if (sub > r.substeps) r.substeps = sub;
}
