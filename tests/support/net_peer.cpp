// SPDX-License-Identifier: Zlib
#include "net_peer.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>

#include <gtest/gtest.h>

// Plays the far end of a match over real UDP sockets on loopback. The send helpers build full-size
// datagrams and pass them through one checked send, while receive turns an arriving one into a
// Datagram whose bytes announced then reads. The start-up helpers run the game's net_setup in this
// process against such a peer, and datagrams wait in the kernel's queue until the receiving side
// looks.
Peer::Peer(int port) : addr(loopback(port)) {
    fd = socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
    bind(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr);
    socklen_t len = sizeof addr;
    getsockname(fd, reinterpret_cast<sockaddr *>(&addr), &len);
}

Peer::~Peer() {
    close(fd);
}

int Peer::port() const {
    return ntohs(addr.sin_port);
}

int free_port() {
    // The temporary Peer closes its socket as this returns, so the caller can bind the number;
    // nothing reserves it.
    return Peer().port();
}

bool same_address(const sockaddr_in &a, const sockaddr_in &b) {
    return a.sin_port == b.sin_port && a.sin_addr.s_addr == b.sin_addr.s_addr;
}

static void send_bytes(const Peer &from, const sockaddr_in &to, const std::vector<char> &data) {
    // A failed ASSERT leaves only this function, so the calling test runs on, marked as failed.
    ASSERT_EQ(sendto(from.fd, data.data(), data.size(), 0, reinterpret_cast<const sockaddr *>(&to),
                     sizeof to),
              ssize_t(data.size()));
}

void send_text(const Peer &from, const sockaddr_in &to, const std::string &text,
               const std::string &behind) {
    std::vector<char> data(DATAGRAM_SIZE, 'Z');
    memcpy(data.data(), text.c_str(), text.size() + 1);
    // With text "0" and behind "tavlo-client 7", the announcement fills bytes 2 to 15, its NUL is
    // byte 16, and Z follows. Both strings must fit in DATAGRAM_SIZE.
    if (!behind.empty()) memcpy(data.data() + text.size() + 1, behind.c_str(), behind.size() + 1);
    send_bytes(from, to, data);
}

void send_over(const Peer &from, const sockaddr_in &to, const std::string &text, std::string last) {
    last.resize(DATAGRAM_SIZE, '\0');
    std::vector<char> data(last.begin(), last.end());
    memcpy(data.data(), text.c_str(), text.size() + 1);
    send_bytes(from, to, data);
}

std::string client_says(uint32_t tag) {
    return "tavlo-client " + std::to_string(tag);
}

std::string server_says(uint32_t number) {
    return "tavlo-server " + std::to_string(number);
}

long long announced(const Datagram &d, bool from_server) {
    uint32_t number = 0;
    // -1 lies outside uint32_t, so an announced 0 stays distinct from none.
    if (!read_announcement(d.bytes.data(), d.bytes.size(), from_server, number)) return -1;
    return number;
}

Datagram receive(const Peer &p, int wait_ms) {
    Datagram d;
    pollfd ready = {p.fd, POLLIN, 0};
    if (poll(&ready, 1, wait_ms) != 1) return d;
    // The 64 spare bytes let an oversized datagram show in len instead of being cut to the
    // expected size.
    char data[DATAGRAM_SIZE + 64];
    socklen_t len = sizeof d.from;
    d.len = recvfrom(p.fd, data, sizeof data, 0, reinterpret_cast<sockaddr *>(&d.from), &len);
    if (d.len > 0) d.text.assign(data, strnlen(data, static_cast<size_t>(d.len)));
    if (d.len > 0) d.bytes.assign(data, static_cast<size_t>(d.len));
    return d;
}

bool nothing_arrives(const Peer &p) {
    return receive(p, 100).len == -1;
}

std::vector<std::string> drain(const Peer &p) {
    std::vector<std::string> texts;
    // An empty datagram has len 0 and is kept; only -1 ends the loop.
    for (Datagram d; (d = receive(p, 0)).len >= 0;)
        texts.push_back(d.text);
    return texts;
}

bool more_queued(const Peer &p) {
    pollfd ready = {p.fd, POLLIN, 0};
    return poll(&ready, 1, 0) > 0;
}

bool bound(int port) {
    std::ifstream table("/proc/net/udp");
    char wanted[32];
    snprintf(wanted, sizeof wanted, " 00000000:%04X ", port);
    for (std::string line; std::getline(table, line);)
        if (line.find(wanted) != std::string::npos) return true;
    return false;
}

bool wait_out(MainVars &m) {
    bool waited = false;
    for (int look = 0; look < MAX_LOOKS && shown == SCREEN_NET_WAIT; look++) {
        waited = true;
        rest_for_peer();
        peer_wait_over(m);
    }
    // True even when MAX_LOOKS ran out, so callers check the outcome themselves.
    return waited;
}

sockaddr_in start_client(MainVars &m, const Peer &srv, const std::string &port_text) {
    std::string port = port_text;
    const char *argv[] = {"tavlo", "join", "127.0.0.1", port.c_str(), nullptr};
    net_setup(4, const_cast<char **>(argv), m);
    Datagram first = receive(srv);
    EXPECT_EQ(first.len, DATAGRAM_SIZE);
    EXPECT_EQ(first.text, "0");
    EXPECT_EQ(announced(first, false), 0) << "a current client announces itself from the start";
    return first.from;
}

void start_server_for(MainVars &m, const Peer &cli, const std::string &behind) {
    int port = free_port();
    std::string port_text = std::to_string(port);
    const char *argv[] = {"tavlo", "host", port_text.c_str(), nullptr};
    net_setup(3, const_cast<char **>(argv), m);
    EXPECT_EQ(shown, SCREEN_NET_WAIT);
    // Sent only after net_setup, because a datagram to a port not yet bound would be lost.
    send_text(cli, loopback(port), "0", behind);
    EXPECT_TRUE(wait_out(m));
    EXPECT_EQ(PORT, port);
}
