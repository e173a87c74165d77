// SPDX-License-Identifier: Zlib
// Any bytes at all as a received datagram, on both sides, what rides behind its text, and as a
// port argument. Besides the sanitizers' checks: whatever arrives, every variable keeps a value
// that can be drawn.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "netproto.h"

static void check_position(float v) {
    if (!(std::fabs(v) <= NET_POSITION_LIMIT)) abort();
}

static void check_speed(float v) {
    if (!(std::fabs(v) <= NET_SPEED_LIMIT)) abort();
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    // An exact-size copy, so reading one byte past the datagram is caught.
    std::vector<char> bytes(data, data + size);

    float peer_paddle = 200;
    StateFields f = {{50, 60}, {100, 110}, {-2.5f, 3}, {1.25f, -1}, 1, 3};
    int quit = read_state(bytes.data(), bytes.size(), peer_paddle, f);
    if (quit && peer_paddle != QUIT_MARKER) abort();
    check_position(peer_paddle);
    for (int i = 0; i < 2; i++) {
        check_position(f.x[i]);
        check_position(f.y[i]);
        check_speed(f.xs[i]);
        check_speed(f.ys[i]);
    }

    // What the server would send back from such a state always fits a datagram.
    char text[DATAGRAM_SIZE];
    format_state(text, sizeof text, static_cast<int>(peer_paddle), f);
    if (strlen(text) >= sizeof text) abort();

    float server_side = 200;
    quit = read_paddle(bytes.data(), bytes.size(), server_side);
    if (quit && server_side != QUIT_MARKER) abort();
    check_position(server_side);

    // What rides behind the text, read as either side reads it: a number only with a whole
    // announcement, and the same bytes written back by the sender's own writer read the same.
    for (bool from_server : {false, true}) {
        uint32_t number = 12345;
        if (!read_announcement(bytes.data(), bytes.size(), from_server, number)) {
            if (number != 12345) abort();
            continue;
        }
        std::vector<char> again(DATAGRAM_SIZE, 'Z');
        const size_t text_len = strnlen(bytes.data(), bytes.size());
        if (text_len >= again.size()) abort(); // an announcement needs the text's NUL
        memcpy(again.data(), bytes.data(), text_len);
        again[text_len] = '\0';
        put_announcement(again.data(), again.size(), from_server, number);
        uint32_t reread = 0;
        if (!read_announcement(again.data(), again.size(), from_server, reread) ||
            reread != number || read_announcement(again.data(), again.size(), !from_server, reread))
            abort();
    }
    // Any two numbers: newer one way at most, and a dropped state is never followed by another.
    if (size >= 8) {
        uint32_t a, b;
        memcpy(&a, data, 4);
        memcpy(&b, data + 4, 4);
        if (is_newer(a, b) && is_newer(b, a)) abort();
        if (!take_state(a, b, true)) abort();
    }

    std::vector<char> port_text(bytes);
    port_text.push_back('\0');
    int port = parse_port(port_text.data());
    if (port < 0 || port > 65535) abort();
    return 0;
}
