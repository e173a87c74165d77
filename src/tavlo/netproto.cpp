// SPDX-License-Identifier: Zlib
// The texts of the network datagrams. Whatever arrives over the network is read as hostile:
// no byte beyond the received length is looked at, and a number that could not be stored or
// drawn safely leaves its variable as it was, so one bad datagram cannot crash either copy.
#include <cctype>
#include <cinttypes>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "netproto.h"

// Read like every decimal number of the game (leading white space, a sign, digits), except
// that the digits must end the text ("12x" is more likely a typing slip than port 12) and a
// minus sign is refused: a negative number names no port.
int parse_port(const char *text) {
    const char *c = text;
    while (isspace(static_cast<unsigned char>(*c)))
        c++;
    if (*c == '+') c++;
    if (*c == '\0') return 0;
    unsigned port = 0;
    for (; *c; c++) {
        if (*c < '0' || *c > '9') return 0;
        // Reducing at every digit gives the low 16 bits of numbers of any length.
        port = (port * 10 + static_cast<unsigned>(*c - '0')) & 0xFFFF;
    }
    return static_cast<int>(port);
}

int repeat_after_ms(bool client, bool has_state, int repeats) {
    if (client) {
        if (!has_state) return CLIENT_JOIN_REPEAT_MS;
        return repeats == 0 ? CLIENT_FIRST_REPEAT_MS : CLIENT_REPEAT_MS;
    }
    const int shift = repeats < 4 ? repeats : 4;
    const int wait = SERVER_FIRST_REPEAT_MS << shift;
    return wait < SERVER_REPEAT_CAP_MS ? wait : SERVER_REPEAT_CAP_MS;
}

void format_state(char *out, size_t size, int pj, const StateFields &f) {
    snprintf(out, size, "%d %f %f %f %f %f %f %f %f %d %d", pj, f.x[0], f.x[1], f.y[0], f.y[1],
             f.xs[0], f.xs[1], f.ys[0], f.ys[1], f.scoree, f.scorep);
}

// The received bytes as a C string: ended at the first NUL or after len bytes.
static void received_text(const char *data, size_t len, char (&text)[DATAGRAM_SIZE + 1]) {
    size_t n = len < DATAGRAM_SIZE ? len : DATAGRAM_SIZE;
    if (n > 0) memcpy(text, data, n); // an empty datagram may come with no bytes at all
    text[n] = '\0';
}

// Leading white space, a sign and digits, as strtol reads them, which is how every copy of the
// game reads its integers; text without digits reads 0, and numbers beyond int saturate
// instead of overflowing.
static int read_int(const char *text) {
    long v = strtol(text, nullptr, 10);
    if (v > INT_MAX) return INT_MAX;
    if (v < INT_MIN) return INT_MIN;
    return static_cast<int>(v);
}

// Field 1 of either datagram: a paddle centre, or the quit marker.
static int read_paddle_field(const char *text, float &peer_paddle) {
    int v = read_int(text);
    if (v >= -NET_POSITION_LIMIT && v <= NET_POSITION_LIMIT) peer_paddle = static_cast<float>(v);
    return v == QUIT_MARKER;
}

// A real field; NaN, infinities and values beyond limit fail the comparison and are dropped.
static void read_real(const char *text, double limit, float &var) {
    double v = strtod(text, nullptr);
    if (std::fabs(v) <= limit) var = static_cast<float>(v);
}

// A score travels as an integer but is read as a real truncated toward zero; one that would not
// fit an int is dropped.
static void read_score(const char *text, int &var) {
    double v = strtod(text, nullptr);
    if (v > INT_MIN - 1.0 && v < INT_MAX + 1.0) var = static_cast<int>(v);
}

int read_paddle(const char *data, size_t len, float &peer_paddle) {
    char text[DATAGRAM_SIZE + 1];
    received_text(data, len, text);
    return read_paddle_field(text, peer_paddle);
}

int is_quit_marker(const char *data, size_t len) {
    float ignored = 0;
    return read_paddle(data, len, ignored);
}

int read_state(const char *data, size_t len, float &peer_paddle, StateFields &f) {
    char text[DATAGRAM_SIZE + 1];
    received_text(data, len, text);
    char *rest = nullptr;
    const char *field = strtok_r(text, " ", &rest);
    if (!field) return 0;
    if (read_paddle_field(field, peer_paddle)) return 1;

    float *reals[] = {&f.x[0], &f.x[1], &f.y[0], &f.y[1], &f.xs[0], &f.xs[1], &f.ys[0], &f.ys[1]};
    for (int i = 0; i < 8; i++) {
        if (!(field = strtok_r(nullptr, " ", &rest))) return 0;
        read_real(field, i < 4 ? NET_POSITION_LIMIT : NET_SPEED_LIMIT, *reals[i]);
    }
    int *scores[] = {&f.scoree, &f.scorep};
    for (int *score : scores) {
        if (!(field = strtok_r(nullptr, " ", &rest))) return 0;
        read_score(field, *score);
    }
    return 0;
}

static const char *announcement_token(bool from_server) {
    return from_server ? "tavlo-server " : "tavlo-client ";
}

void put_announcement(char *datagram, size_t size, bool from_server, uint32_t number) {
    const size_t text_len = strnlen(datagram, size);
    if (text_len + 1 >= size) return;
    char *behind = datagram + text_len + 1;
    const size_t room = size - text_len - 1;
    const int n = snprintf(behind, room, "%s%" PRIu32, announcement_token(from_server), number);
    // Cut short, it would read as no announcement at all: better none.
    const size_t used = n >= 0 && static_cast<size_t>(n) < room ? static_cast<size_t>(n) : 0;
    memset(behind + used, 0, room - used);
}

bool read_announcement(const char *data, size_t len, bool from_server, uint32_t &number) {
    if (len == 0) return false; // an empty datagram may come with no bytes at all
    const char *nul = static_cast<const char *>(memchr(data, '\0', len));
    if (!nul) return false;
    const char *c = nul + 1;
    const char *end = data + len;
    const char *token = announcement_token(from_server);
    const size_t token_len = strlen(token);
    if (static_cast<size_t>(end - c) < token_len || memcmp(c, token, token_len) != 0) return false;
    c += token_len;
    uint64_t value = 0;
    const char *digits = c;
    for (; c < end && *c >= '0' && *c <= '9'; c++) {
        value = value * 10 + static_cast<uint64_t>(*c - '0');
        if (value > UINT32_MAX) return false;
    }
    if (c == digits || c == end || *c != '\0') return false;
    number = static_cast<uint32_t>(value);
    return true;
}

bool is_newer(uint32_t a, uint32_t b) {
    return a != b && a - b < 0x80000000u;
}

bool take_state(uint32_t n, uint32_t newest, bool dropped_last) {
    return dropped_last || is_newer(n, newest);
}
