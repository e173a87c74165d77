// SPDX-License-Identifier: Zlib
// The other end of a network match in the tests: a plain UDP socket of the test on 127.0.0.1,
// which sees every datagram exactly, and the start-up of this process as server or client of
// such a peer. Every wait is bounded.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

#include "game.h"
#include "loopback.h"

// A UDP socket of the test on 127.0.0.1, at the given port or one the system chooses.
struct Peer {
    int fd = -1;
    sockaddr_in addr{};
    explicit Peer(int port = 0);
    ~Peer();
    Peer(const Peer &) = delete;
    Peer &operator=(const Peer &) = delete;
    int port() const;
};

int free_port(); // a port nothing listens on at the moment
bool same_address(const sockaddr_in &a, const sockaddr_in &b);

// A full-size datagram as the game sends them: the text, its NUL, then filler; with behind,
// those bytes and a NUL of their own come before the filler (an announcement, say).
void send_text(const Peer &from, const sockaddr_in &to, const std::string &text,
               const std::string &behind = "");
// A copy of the game without the announcement: the text and its NUL written over the datagram
// it last received (last), whose other bytes go back out where they were.
void send_over(const Peer &from, const sockaddr_in &to, const std::string &text, std::string last);
// The announcements of a current copy of the game, as netproto writes them.
std::string client_says(uint32_t tag);
std::string server_says(uint32_t number);

struct Datagram {
    std::string text;  // up to the first NUL
    std::string bytes; // all of them
    ssize_t len = -1;
    sockaddr_in from{};
};
// The number announced by a current copy in that role, or -1 when the datagram has none.
long long announced(const Datagram &d, bool from_server);

// The next datagram to the peer, waiting at most wait_ms; len stays -1 when none came.
Datagram receive(const Peer &p, int wait_ms = 3000);
// Loopback delivers a datagram before sendto returns, so a short look suffices for "nothing".
bool nothing_arrives(const Peer &p);
// Every datagram queued at the peer, oldest first.
std::vector<std::string> drain(const Peer &p);
// Whether another datagram waits behind the one just read: a step behind for good, for a copy
// that never drops one.
bool more_queued(const Peer &p);

// Whether some socket is bound to the wildcard address at this port, as the server binds.
bool bound(int port);
// The main loop's rests and the looks of a wait for the peer, as the passes during the wait make
// them, until the wait is over, MAX_LOOKS at most (100 s on a running clock, a tenth of a second
// a rest); returns whether there was one.
const int MAX_LOOKS = 1000;
bool wait_out(MainVars &m);

// This process as the client of the test's peer srv, the port given as text; checks the first
// datagram and returns the client's address.
sockaddr_in start_client(MainVars &m, const Peer &srv, const std::string &port_text);
// This process as a server for the test's peer cli, on a free port, which waits for cli's first
// datagram ("0", with behind as in send_text) and starts the match with it.
void start_server_for(MainVars &m, const Peer &cli, const std::string &behind = "");
