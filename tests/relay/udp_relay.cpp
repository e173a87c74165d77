// SPDX-License-Identifier: Zlib
// An impairing UDP relay for network tests on one machine, where the kernel offers no netem:
// the client sends to the relay's port, the relay forwards to the server from one fixed socket
// and relays the server's answers back to the client. Each direction loses, delays (with
// jitter), duplicates and reorders datagrams as asked, drawing from a seeded generator, and
// counts what it did.
//
//   udp_relay LISTEN-PORT SERVER-PORT [--loss PCT] [--delay MS] [--jitter MS]
//             [--duplicate PCT] [--reorder PCT] [--drop-quits N] [--flood] [--seed N]
//             [--stats FILE]
//
// --drop-quits loses the first N quit markers, whichever way they go, on top of the rest.
// --flood sends a stranger's state datagrams to the server's port as fast as it can, from a
// socket of its own on a thread of its own, from the server's first answer (before that the
// server would take the stranger for its client) for as long as the relay runs.
// A reordered datagram skips the delay and so overtakes those before it (as netem does; with
// no delay nothing is reordered). The statistics file is rewritten every 200 ms with one line
// of name=value pairs: per direction (c2s, s2c) the datagrams taken in, sent out, lost,
// duplicated and reordered; the server's state datagrams seen, and the last score in them
// (both players' points added); the quit markers lost by --drop-quits; and the longest stall,
// the longest time between two states handed to the client with the same score (so the
// second's stand-still after a point does not count), in ms; and, from the server's states, each
// side's returns (a ball that turns on its half between two states of one rally) and misses
// (the other side's points). SIGINT or SIGTERM writes it once more and ends the relay.
#include <arpa/inet.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "loopback.h"

namespace {

struct Impairment {
    double loss = 0, duplicate = 0, reorder = 0; // percent
    double delay_ms = 0, jitter_ms = 0;
    long drop_quits = 0;
};

// Whether a datagram's text reads as the quit marker where either side reads it, field 1.
bool quit_marker(const char *data, size_t len) {
    const std::string text(data, strnlen(data, len));
    return strtol(text.c_str(), nullptr, 10) == -666;
}

struct Counts {
    long in = 0, out = 0, lost = 0, duplicated = 0, reordered = 0;
};

enum Direction { TO_SERVER, TO_CLIENT };

// The fields of a state datagram that the counts need.
struct State {
    double x[2], xs[2];
    long scoree, scorep; // the client's points, the server's
};

// A state datagram's fields, or false when the text is no state.
bool read_state(const char *data, size_t len, State &st) {
    const std::string text(data, strnlen(data, len));
    long paddle;
    return sscanf(text.c_str(), "%ld %lf %lf %*f %*f %lf %lf %*f %*f %ld %ld", &paddle, &st.x[0],
                  &st.x[1], &st.xs[0], &st.xs[1], &st.scoree, &st.scorep) == 7;
}

// Both players' points added, or -1 when the text is no state.
long state_score(const char *data, size_t len) {
    State st;
    return read_state(data, len, st) ? st.scoree + st.scorep : -1;
}

// Each side's returns and misses, from the server's states in the order it sent them.
struct Play {
    bool known = false;
    State last{};
    long returns[2] = {0, 0}, misses[2] = {0, 0}; // the client's, the server's

    void take(const State &st) {
        if (known && st.scoree + st.scorep == last.scoree + last.scorep) {
            for (int k = 0; k < 2; k++) {
                if (last.xs[k] < 0 && st.xs[k] > 0 && st.x[k] < 320) returns[0]++;
                if (last.xs[k] > 0 && st.xs[k] < 0 && st.x[k] > 320) returns[1]++;
            }
        }
        if (known && st.scorep == last.scorep + 1) misses[0]++;
        if (known && st.scoree == last.scoree + 1) misses[1]++;
        last = st;
        known = true;
    }
};

struct Pending {
    Direction dir;
    std::vector<char> data;
};

volatile std::sig_atomic_t stopping = 0;

double now_ms() {
    using namespace std::chrono;
    return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}

int udp_socket(int port) {
    int fd = socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
    sockaddr_in at = loopback(port);
    if (fd < 0 || bind(fd, reinterpret_cast<sockaddr *>(&at), sizeof at) != 0) {
        perror("udp_relay: bind");
        exit(2);
    }
    return fd;
}

[[noreturn]] void usage() {
    fputs("usage: udp_relay LISTEN-PORT SERVER-PORT [--loss PCT] [--delay MS] [--jitter MS]\n"
          "                 [--duplicate PCT] [--reorder PCT] [--drop-quits N] [--flood]\n"
          "                 [--seed N] [--stats FILE]\n",
          stderr);
    exit(2);
}

} // namespace

int main(int argc, char **argv) {
    if (argc < 3) usage();
    const int listen_port = atoi(argv[1]);
    const int server_port = atoi(argv[2]);
    Impairment imp;
    unsigned seed = 1;
    const char *stats_path = nullptr;
    bool flood = false;
    for (int i = 3; i < argc; i += 2) {
        const std::string opt = argv[i];
        if (opt == "--flood") {
            flood = true;
            i--; // no value
            continue;
        }
        if (i + 1 >= argc) usage();
        const char *val = argv[i + 1];
        if (opt == "--loss")
            imp.loss = atof(val);
        else if (opt == "--delay")
            imp.delay_ms = atof(val);
        else if (opt == "--jitter")
            imp.jitter_ms = atof(val);
        else if (opt == "--duplicate")
            imp.duplicate = atof(val);
        else if (opt == "--reorder")
            imp.reorder = atof(val);
        else if (opt == "--drop-quits")
            imp.drop_quits = atol(val);
        else if (opt == "--seed")
            seed = static_cast<unsigned>(strtoul(val, nullptr, 10));
        else if (opt == "--stats")
            stats_path = val;
        else
            usage();
    }

    signal(SIGINT, [](int) { stopping = 1; });
    signal(SIGTERM, [](int) { stopping = 1; });

    const int client_side = udp_socket(listen_port);
    const int server_side = udp_socket(0); // one fixed source port for the whole run
    const sockaddr_in server = loopback(server_port);
    std::thread stranger;
    std::atomic<bool> server_answered{false};
    if (flood)
        stranger = std::thread([&server, &server_answered] {
            while (!stopping && !server_answered)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            const int fd = udp_socket(0);
            char data[512] = "300 1.000000 1.000000 1.000000 1.000000 1.000000 1.000000 "
                             "1.000000 1.000000 0 0";
            while (!stopping)
                sendto(fd, data, sizeof data, 0, reinterpret_cast<const sockaddr *>(&server),
                       sizeof server);
            close(fd);
        });
    sockaddr_in client{};
    bool client_known = false;

    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> percent(0, 100), unit(-1, 1);
    // Datagrams waiting for their time; equal times leave in the order they came.
    std::multimap<double, Pending> queue;
    Counts counts[2];
    long states = 0, score = -1, quits_dropped = 0;
    Play play;
    double last_state_out = -1, longest_stall = 0;
    long last_score_out = -1;
    const double started = now_ms();
    double stats_due = started;

    auto write_stats = [&] {
        if (!stats_path) return;
        const std::string tmp = std::string(stats_path) + ".tmp";
        FILE *f = fopen(tmp.c_str(), "w");
        if (!f) return;
        fprintf(f, "seconds=%.1f", (now_ms() - started) / 1000);
        const char *names[2] = {"c2s", "s2c"};
        for (int d = 0; d < 2; d++)
            fprintf(f, " %s_in=%ld %s_out=%ld %s_lost=%ld %s_dup=%ld %s_reord=%ld", names[d],
                    counts[d].in, names[d], counts[d].out, names[d], counts[d].lost, names[d],
                    counts[d].duplicated, names[d], counts[d].reordered);
        fprintf(f,
                " states=%ld score=%ld quits_dropped=%ld longest_stall_ms=%.0f client_returns=%ld"
                " client_misses=%ld server_returns=%ld server_misses=%ld\n",
                states, score, quits_dropped, longest_stall, play.returns[0], play.misses[0],
                play.returns[1], play.misses[1]);
        fclose(f);
        rename(tmp.c_str(), stats_path);
    };

    // What a datagram meets on its way: lost, or queued once or twice with its delay.
    auto take = [&](Direction dir, const char *data, size_t len) {
        Counts &c = counts[dir];
        c.in++;
        if (quits_dropped < imp.drop_quits && quit_marker(data, len)) {
            quits_dropped++;
            c.lost++;
            return;
        }
        if (percent(rng) < imp.loss) {
            c.lost++;
            return;
        }
        const int copies = percent(rng) < imp.duplicate ? 2 : 1;
        if (copies == 2) c.duplicated++;
        for (int k = 0; k < copies; k++) {
            double delay = imp.delay_ms + imp.jitter_ms * unit(rng);
            if (imp.delay_ms > 0 && percent(rng) < imp.reorder) {
                delay = 0;
                c.reordered++;
            }
            queue.emplace(now_ms() + (delay > 0 ? delay : 0),
                          Pending{dir, std::vector<char>(data, data + len)});
        }
    };

    while (!stopping) {
        const double now = now_ms();
        while (!queue.empty() && queue.begin()->first <= now) {
            Pending &p = queue.begin()->second;
            if (p.dir == TO_SERVER) {
                sendto(server_side, p.data.data(), p.data.size(), 0,
                       reinterpret_cast<const sockaddr *>(&server), sizeof server);
            } else {
                sendto(client_side, p.data.data(), p.data.size(), 0,
                       reinterpret_cast<const sockaddr *>(&client), sizeof client);
                const long out_score = state_score(p.data.data(), p.data.size());
                if (out_score >= 0) {
                    if (out_score == last_score_out && now - last_state_out > longest_stall)
                        longest_stall = now - last_state_out;
                    last_state_out = now;
                    last_score_out = out_score;
                }
            }
            counts[p.dir].out++;
            queue.erase(queue.begin());
        }
        if (now >= stats_due) {
            write_stats();
            stats_due = now + 200;
        }
        double wait = stats_due - now;
        if (!queue.empty() && queue.begin()->first - now < wait) wait = queue.begin()->first - now;
        pollfd fds[2] = {{client_side, POLLIN, 0}, {server_side, POLLIN, 0}};
        if (poll(fds, 2, static_cast<int>(wait) + 1) <= 0) continue;

        char data[2048];
        sockaddr_in from{};
        socklen_t from_len = sizeof from;
        if (fds[0].revents & POLLIN) {
            ssize_t n = recvfrom(client_side, data, sizeof data, 0,
                                 reinterpret_cast<sockaddr *>(&from), &from_len);
            if (n >= 0) {
                client = from;
                client_known = true;
                take(TO_SERVER, data, static_cast<size_t>(n));
            }
        }
        from_len = sizeof from;
        if (fds[1].revents & POLLIN) {
            ssize_t n = recvfrom(server_side, data, sizeof data - 1, 0,
                                 reinterpret_cast<sockaddr *>(&from), &from_len);
            if (n >= 0 && client_known && from.sin_port == server.sin_port) {
                server_answered = true;
                State st;
                if (read_state(data, static_cast<size_t>(n), st)) {
                    states++;
                    score = st.scoree + st.scorep;
                    play.take(st);
                }
                take(TO_CLIENT, data, static_cast<size_t>(n));
            }
        }
    }
    write_stats();
    if (stranger.joinable()) stranger.join();
    return 0;
}
