// SPDX-License-Identifier: Zlib
#include "game.h"

// Passes the arguments on unchanged; what tavlo_main returns becomes the process's exit status.
int main(int argc, char **argv) {
    return tavlo_main(argc, argv);
}
