// SPDX-License-Identifier: Zlib
// The texts of the network datagrams and the timing of repeats: pure functions of their
// arguments, with no socket, no SDL and none of the game's state, so tests and the fuzzer call
// them directly. netproto.cpp holds them.
#pragma once

#include <cstddef>
#include <cstdint>

const int DATAGRAM_SIZE = 512; // every datagram either way is the whole of buf
const int QUIT_MARKER = -666;  // field 1 of a datagram that ends the match
// A received value beyond these leaves its variable as it was: far beyond anything the game
// sends, and near enough that drawing and extrapolating stay inside int and SDL's 16-bit range.
const double NET_POSITION_LIMIT = 30000.0; // pixels, either sign: paddle centres, ball corners
const double NET_SPEED_LIMIT = 1000.0;     // pixels per step, either sign

// Fields 2 to 11 of a state datagram, in their order on the wire.
struct StateFields {
    float x[2], y[2], xs[2], ys[2];
    int scoree, scorep; // the client's points, then the server's
};

// When a peer's datagram is overdue, the waiting side sends its own again: after any single
// loss the server waits for a paddle and the client for a state, so a repeat of either lands
// where the other side expects that kind. The server repeats soon, and so ends every stall of a
// match between two copies that repeat within 100 ms. The client, once play has begun, waits
// out the server's normal silences (the second's stand-still after every point, a toggle's
// message), since a copy of the game without repeats reads one datagram per step and never
// drops one: every early repeat would stay queued there for good. Before its first state the
// client repeats quickly, to join a server that comes up after it.
const int SERVER_FIRST_REPEAT_MS = 100;
const int SERVER_REPEAT_CAP_MS = 1000;
const int CLIENT_JOIN_REPEAT_MS = 250;
const int CLIENT_FIRST_REPEAT_MS = 2000;
const int CLIENT_REPEAT_MS = 1000;
// How long the waiting side lets pass before its next repeat, repeats already sent in this
// wait; has_state: the client has had a state.
int repeat_after_ms(bool client, bool has_state, int repeats);

// A side that quit stays this long to make sure the marker arrived, longer than the client's
// first repeat. It sends the marker again on a timer of its own, at these times (ms from the
// start of the stay, unless the peer has answered by then: six repeats within 0.3 s, so that
// even six markers lost in a row end the peer within a second of the quit), and for every
// datagram the peer sends once it should have had the marker. The peer's own marker, its
// answer, ends the stay at once.
const int QUIT_LINGER_MS = 3000;
const int QUIT_REPEAT_AT_MS[] = {0, 50, 100, 150, 200, 300, 400, 600, 800, 1000, 1500, 2000, 2500};

// Whether the first len bytes of data are the quit marker, read where either side reads field 1.
int is_quit_marker(const char *data, size_t len);
// The port argument: leading white space, an optional plus sign and decimal digits that end
// the text, cut to the number's low 16 bits; 0 when the text is not such a number or the cut
// leaves port 0.
int parse_port(const char *text);
// The state text of paddle pj and f into out (size bytes, NUL always written within them).
void format_state(char *out, size_t size, int pj, const StateFields &f);
// The server's reading of a paddle datagram: the first len bytes of data (a NUL may end the
// text sooner) as a decimal integer into peer_paddle; text without digits reads 0. Returns 1
// when it is the quit marker, which is stored like any other value.
int read_paddle(const char *data, size_t len, float &peer_paddle);
// The client's reading of a state datagram of len bytes: blank-separated fields into
// peer_paddle and f, in order; a missing field leaves its variable unchanged, and after a quit
// marker in field 1 (stored, then 1 returned) nothing further is read.
int read_state(const char *data, size_t len, float &peer_paddle, StateFields &f);

// --- What rides behind the text ---
//
// Every copy of the game reads a datagram's text only up to its NUL, so the rest of the 512
// bytes is free. A copy that plays without the lock-step says so there on every datagram, right
// after its own NUL: a token that names its role and a number, "tavlo-server N" (N the number of
// the state) or "tavlo-client N" (N the number of the state the client's picture showed when
// it read the mouse), ended by a NUL, and zeros up to the end. A copy without it leaves the
// bytes of the datagram it last received behind its own shorter text, at the same positions:
// such an echo can only carry the receiver's own token, naming the receiver's role, and so is
// never taken for an announcement.
//
// Writes the announcement of the sender (from_server: the server) with number behind the text
// that datagram (size bytes) holds, and zeros after it. A text too long to leave room for it
// gets nothing behind it.
void put_announcement(char *datagram, size_t size, bool from_server, uint32_t number);
// Whether the first len bytes of data carry the announcement of a sender in the role
// from_server, right after the text's NUL and ended by a NUL of its own within len; its number
// (decimal, 0 to 4294967295) goes into number. Anything else, the receiver's own token
// included, is no announcement and leaves number alone.
bool read_announcement(const char *data, size_t len, bool from_server, uint32_t &number);

// State numbers count up by one per state and wrap round after 2^32: a is newer than b when it
// lies less than half the range ahead.
bool is_newer(uint32_t a, uint32_t b);
// Whether the client takes the state numbered n, the newest it took being numbered newest. A
// late, reordered or repeated state is old news and is dropped, but never two in a row: a
// number forged far ahead (or a server that started counting again) would otherwise shut out
// every real state after it, and costs one step this way.
bool take_state(uint32_t n, uint32_t newest, bool dropped_last);
