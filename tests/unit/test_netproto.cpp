// SPDX-License-Identifier: Zlib
// The datagram texts: the state text as the server formats it, and the readings of hostile
// input on both sides, the port argument included.
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "netproto.h"

namespace {

// Fields as a client holds them before a datagram arrives; a dropped field keeps its value.
const float OLD_PADDLE = 11;
const StateFields OLD = {{1, 2}, {3, 4}, {5, 6}, {7, 8}, 9, 10};

// The received bytes exactly, in a heap block of that size, so the sanitizers catch any read
// past them.
std::vector<char> bytes_of(const std::string &text) {
    return {text.begin(), text.end()};
}

struct StateCase {
    const char *name;
    std::string text; // the received bytes, NUL included only where written
    float paddle;
    StateFields f;
    int quit;
};

void expect_fields(const StateFields &want, const StateFields &got, const char *name) {
    for (int i = 0; i < 2; i++) {
        EXPECT_EQ(want.x[i], got.x[i]) << name << " x[" << i << "]";
        EXPECT_EQ(want.y[i], got.y[i]) << name << " y[" << i << "]";
        EXPECT_EQ(want.xs[i], got.xs[i]) << name << " xs[" << i << "]";
        EXPECT_EQ(want.ys[i], got.ys[i]) << name << " ys[" << i << "]";
    }
    EXPECT_EQ(want.scoree, got.scoree) << name << " scoree";
    EXPECT_EQ(want.scorep, got.scorep) << name << " scorep";
}

} // namespace

TEST(NetProto, StateTextOfTheGame) {
    const StateFields f = {{50, 60.25f}, {100, 110}, {-2.5f, 3}, {1.25f, -1}, 1, 3};
    char out[DATAGRAM_SIZE];
    format_state(out, sizeof out, 200, f);
    // The client's 1 comes before the server's 3.
    EXPECT_STREQ(out, "200 50.000000 60.250000 100.000000 110.000000 -2.500000 3.000000 "
                      "1.250000 -1.000000 1 3");

    float peer_paddle = OLD_PADDLE;
    StateFields fields = OLD;
    std::vector<char> data(out, out + sizeof out); // the whole datagram, as it travels
    EXPECT_EQ(read_state(data.data(), data.size(), peer_paddle, fields), 0);
    EXPECT_EQ(peer_paddle, 200);
    expect_fields(f, fields, "round trip");
}

TEST(NetProto, StateTextFitsItsBuffer) {
    // The widest values a float and an int can hold still leave room in a datagram...
    const StateFields f = {{FLT_MAX, -FLT_MAX},
                           {-FLT_MAX, -FLT_MAX},
                           {-FLT_MAX, -FLT_MAX},
                           {-FLT_MAX, -FLT_MAX},
                           INT_MIN,
                           INT_MIN};
    char out[DATAGRAM_SIZE];
    format_state(out, sizeof out, INT_MIN, f);
    EXPECT_LT(strlen(out), size_t(DATAGRAM_SIZE));

    // ...and a smaller buffer is cut, never overrun.
    char small[108];
    memset(small, '#', sizeof small);
    format_state(small, 100, INT_MIN, f);
    EXPECT_EQ(strlen(small), 99u);
    for (size_t i = 100; i < sizeof small; i++)
        EXPECT_EQ(small[i], '#') << i;
}

TEST(NetProto, ClientReadsStateText) {
    const StateFields all = {{10.5f, 20.25f}, {30, 40}, {-2.5f, 0.125f}, {3, -4}, 1, 3};
    const std::string full_text = "300 10.5 20.25 30 40 -2.5 0.125 3 -4 1 3";
    auto with = [](StateFields f, auto change) {
        change(f);
        return f;
    };
    const StateCase cases[] = {
        {"whole state", full_text + std::string(1, '\0'), 300, all, 0},
        {"bytes after the NUL ignored", full_text + std::string(1, '\0') + "7 7 7", 300, all, 0},
        {"no NUL in the received bytes", full_text, 300, all, 0},
        {"twelfth field ignored", full_text + " 99", 300, all, 0},
        {"fewer fields", "300 10.5 20.25", 300,
         with(OLD, [](StateFields &f) { f.x[0] = 10.5f, f.x[1] = 20.25f; }), 0},
        {"ten fields keep scorep", "300 10.5 20.25 30 40 -2.5 0.125 3 -4 1", 300,
         with(all, [](StateFields &f) { f.scorep = OLD.scorep; }), 0},
        {"empty datagram", "", OLD_PADDLE, OLD, 0},
        {"blanks only", "     ", OLD_PADDLE, OLD, 0},
        {"NUL first",
         std::string("\0"
                     "300 1",
                     6),
         OLD_PADDLE, OLD, 0},
        {"text cut at an early NUL",
         std::string("300 1\0"
                     "2 3",
                     9),
         300, with(OLD, [](StateFields &f) { f.x[0] = 1; }), 0},
        {"runs of blanks and signs", "   +42    -7.5   +8", 42,
         with(OLD, [](StateFields &f) { f.x[0] = -7.5f, f.x[1] = 8; }), 0},
        {"a tab is no separator", "12\t 34", 12, with(OLD, [](StateFields &f) { f.x[0] = 34; }), 0},
        {"white space alone reads as 0", "\t 6", 0, with(OLD, [](StateFields &f) { f.x[0] = 6; }),
         0},
        {"garbage reads as 0", "abc def", 0, with(OLD, [](StateFields &f) { f.x[0] = 0; }), 0},
        {"quit marker", "-666 1 2 3 4 5 6 7 8 9 10", -666, OLD, 1},
        {"quit marker alone", "-666", -666, OLD, 1},
        {"quit marker followed by junk", "-666abc 1", -666, OLD, 1},
        {"integer overflow saturates, no false quit marker", "4294966630 1", OLD_PADDLE,
         with(OLD, [](StateFields &f) { f.x[0] = 1; }), 0},
        {"very long integer", std::string(600, '9'), OLD_PADDLE, OLD, 0},
        {"negative overflow", "-99999999999999999999999 1", OLD_PADDLE,
         with(OLD, [](StateFields &f) { f.x[0] = 1; }), 0},
        {"positions at and past the limit", "30000 30000 -30000 30000.5 -1e39", 30000,
         with(OLD, [](StateFields &f) { f.x[0] = 30000, f.x[1] = -30000; }), 0},
        {"paddle past the limit", "30001 5", OLD_PADDLE,
         with(OLD, [](StateFields &f) { f.x[0] = 5; }), 0},
        {"not a number, infinities", "100 nan -nan NAN(12) inf -infinity 0 0 0 1e400 -1e400", 100,
         with(OLD, [](StateFields &f) { f.xs[1] = 0, f.ys[0] = 0, f.ys[1] = 0; }), 0},
        {"speeds at and past the limit", "100 0 0 0 0 999.5 -1000 1000.5 -1e20", 100,
         with(OLD,
              [](StateFields &f) {
                  f.x[0] = f.x[1] = f.y[0] = f.y[1] = 0;
                  f.xs[0] = 999.5f, f.xs[1] = -1000;
              }),
         0},
        {"scores truncate toward zero",
         "1 0 0 0 0 0 0 0 0 2.9 -2.9",
         1,
         {{0, 0}, {0, 0}, {0, 0}, {0, 0}, 2, -2},
         0},
        {"scores at the ends of int",
         "1 0 0 0 0 0 0 0 0 2147483647.9 -2147483648.9",
         1,
         {{0, 0}, {0, 0}, {0, 0}, {0, 0}, INT_MAX, INT_MIN},
         0},
        {"scores past int",
         "1 0 0 0 0 0 0 0 0 2147483648 -2147483649",
         1,
         {{0, 0}, {0, 0}, {0, 0}, {0, 0}, OLD.scoree, OLD.scorep},
         0},
        {"scores not numbers",
         "1 0 0 0 0 0 0 0 0 nan inf",
         1,
         {{0, 0}, {0, 0}, {0, 0}, {0, 0}, OLD.scoree, OLD.scorep},
         0},
    };
    for (const auto &c : cases) {
        std::vector<char> data = bytes_of(c.text);
        float peer_paddle = OLD_PADDLE;
        StateFields f = OLD;
        EXPECT_EQ(read_state(data.data(), data.size(), peer_paddle, f), c.quit) << c.name;
        EXPECT_EQ(peer_paddle, c.paddle) << c.name;
        expect_fields(c.f, f, c.name);
    }
}

TEST(NetProto, ReadsOnlyTheReceivedLength) {
    // The same bytes, received shorter: only the first len count.
    const std::string text = "123 4.5 6.5";
    std::vector<char> data = bytes_of(text);
    float peer_paddle = OLD_PADDLE;
    StateFields f = OLD;
    read_state(data.data(), 2, peer_paddle, f);
    EXPECT_EQ(peer_paddle, 12);
    expect_fields(OLD, f, "two bytes");
    read_state(data.data(), 0, peer_paddle, f);
    EXPECT_EQ(peer_paddle, 12);

    // A datagram longer than the buffer (the socket never gives one) is cut at its size.
    std::vector<char> longer(DATAGRAM_SIZE + 100, '5');
    EXPECT_EQ(read_paddle(longer.data(), longer.size(), peer_paddle), 0);
}

TEST(NetProto, ServerReadsPaddleText) {
    const struct {
        std::string text;
        float paddle;
        int quit;
    } cases[] = {
        {std::string("250\0ZZZ", 7), 250, 0},
        {"250", 250, 0},
        {"0", 0, 0},
        {"  -12x", -12, 0},
        {"+444", 444, 0},
        {"1e5", 1, 0},
        {"", 0, 0}, // no digits: 0, as strtol reads it
        {"abc", 0, 0},
        {"-666", -666, 1},
        {"-0666", -666, 1},
        {"30000", 30000, 0},
        {"30001", OLD_PADDLE, 0},
        {"-30001", OLD_PADDLE, 0},
        {"4294966630", OLD_PADDLE, 0}, // wraps to -666 in 32 bits; saturates instead
        {"-2147483649", OLD_PADDLE, 0},
        {std::string(DATAGRAM_SIZE, '7'), OLD_PADDLE, 0},
    };
    for (const auto &c : cases) {
        std::vector<char> data = bytes_of(c.text);
        float peer_paddle = OLD_PADDLE;
        EXPECT_EQ(read_paddle(data.data(), data.size(), peer_paddle), c.quit)
            << '"' << c.text << '"';
        EXPECT_EQ(peer_paddle, c.paddle) << '"' << c.text << '"';
    }
}

TEST(NetProto, PortArgument) {
    const struct {
        const char *text;
        int port;
    } cases[] = {
        {"5000", 5000},    {"1", 1},        {"65535", 65535},
        {"0005000", 5000}, {"70000", 4464}, {"201072", 4464},
        {"65536", 0},      {"131072", 0},   {"0", 0},
        {"", 0},           {"abc", 0},      {"12x", 0},
        {" 5000", 5000},   {"+5000", 5000}, {" \t+5", 5},
        {"-5", 0},         {"-65535", 0},   {"-0", 0},
        {"-65536", 0},     {"5 ", 0},       {"+", 0},
        {" -", 0},         {" ", 0},        {"+-5", 0},
        {"- 5", 0},        {"5000\n", 0},   {"99999999999999999999999", 65535},
    };
    for (const auto &c : cases)
        EXPECT_EQ(parse_port(c.text), c.port) << '"' << c.text << '"';
}

// Draining a socket queue must never pass over a datagram that either side would end the match
// on, nor stop at one that it would not.
TEST(NetProto, QuitMarkerAsEitherSideReadsIt) {
    for (const std::string text : {"-666", "-666 5 5 5 5 5 5 5 5 5 5", " -666", "-0666", "-6660",
                                   "666", "", "300 -666", "-666x"}) {
        std::vector<char> data = bytes_of(text);
        float peer_paddle = OLD_PADDLE;
        StateFields f = OLD;
        const int as_client = read_state(data.data(), data.size(), peer_paddle, f);
        EXPECT_EQ(is_quit_marker(data.data(), data.size()), as_client) << '"' << text << '"';
        EXPECT_EQ(read_paddle(data.data(), data.size(), peer_paddle), as_client)
            << '"' << text << '"';
    }
}

// --- What rides behind the text ---

namespace {

// A datagram as a copy of the game sends it: the text, its NUL, then what lies behind.
std::string datagram(const std::string &text, const std::string &behind) {
    std::string d = text + std::string(1, '\0') + behind;
    d.resize(DATAGRAM_SIZE, '\0');
    return d;
}

} // namespace

TEST(NetProto, AnnouncementBehindTheText) {
    for (bool from_server : {false, true}) {
        for (uint32_t number : {0u, 7u, 4294967295u}) {
            char out[DATAGRAM_SIZE];
            memset(out, 'Z', sizeof out); // what an earlier datagram left in the buffer
            snprintf(out, sizeof out, "%s", from_server ? "300 1 2 3 4 5 6 7 8 0 0" : "250");
            put_announcement(out, sizeof out, from_server, number);
            const std::string text = from_server ? "300 1 2 3 4 5 6 7 8 0 0" : "250";
            const std::string want = datagram(
                text, (from_server ? "tavlo-server " : "tavlo-client ") + std::to_string(number));
            EXPECT_EQ(std::string(out, sizeof out), want) << number;
            // Every copy reads the text alone, as before.
            float paddle = OLD_PADDLE;
            EXPECT_EQ(read_paddle(out, sizeof out, paddle), 0);
            EXPECT_EQ(paddle, from_server ? 300 : 250);

            uint32_t got = 99;
            EXPECT_TRUE(read_announcement(out, sizeof out, from_server, got));
            EXPECT_EQ(got, number);
            got = 99;
            EXPECT_FALSE(read_announcement(out, sizeof out, !from_server, got))
                << "a side's own token names the wrong role";
            EXPECT_EQ(got, 99u);
        }
    }
    // A text that leaves no room behind it gets nothing there; the text stays whole.
    char full[16];
    memset(full, '7', sizeof full);
    full[15] = '\0';
    put_announcement(full, sizeof full, true, 5);
    EXPECT_EQ(std::string(full, sizeof full), std::string(15, '7') + std::string(1, '\0'));
    char tight[20] = "1234";
    put_announcement(tight, sizeof tight, true, 12345678); // "tavlo-server 12345678" is 21
    EXPECT_EQ(std::string(tight, sizeof tight), std::string("1234") + std::string(16, '\0'));
}

// Whatever lies behind the text that is not exactly the peer's token, its number and a NUL, all
// within the received bytes, is no announcement: garbage, a number out of range, the
// receiver's own token as an older copy echoes it, bytes cut off by the datagram's end.
TEST(NetProto, ReadsOnlyAWholeAnnouncementOfThePeer) {
    const std::string state = "300 1.000000 2.000000 3.000000 4.000000 5.000000 6.000000 "
                              "7.000000 8.000000 0 0";
    // An older client's paddle datagram: its text over the start of the server's last state,
    // whose tail and announcement stay where the server put them.
    std::string echo = datagram(state, "tavlo-server 41");
    echo.replace(0, 4, std::string("250\0", 4));
    const struct {
        const char *name;
        std::string data;
        bool from_server; // the role the receiver expects of its peer
        bool announced;
        uint32_t number;
    } cases[] = {
        {"client", datagram("250", "tavlo-client 12"), false, true, 12},
        {"server", datagram(state, "tavlo-server 4294967295"), true, true, 4294967295u},
        {"leading zeros", datagram("250", "tavlo-client 007"), false, true, 7},
        {"an older copy's zeros", datagram("250", ""), false, false, 0},
        {"an older client echoing the server", echo, true, false, 0},
        {"the echo read as the client's", echo, false, false, 0},
        {"the receiver's own token", datagram("250", "tavlo-server 12"), false, false, 0},
        {"no number", datagram("250", "tavlo-client "), false, false, 0},
        {"number too big", datagram("250", "tavlo-client 4294967296"), false, false, 0},
        {"very long number", datagram("250", "tavlo-client " + std::string(40, '9')), false, false,
         0},
        {"sign", datagram("250", "tavlo-client -1"), false, false, 0},
        {"trailing junk", datagram("250", "tavlo-client 12x"), false, false, 0},
        {"blank before the number", datagram("250", "tavlo-client  12"), false, false, 0},
        {"upper case", datagram("250", "TAVLO-CLIENT 12"), false, false, 0},
        {"not right after the NUL", datagram("250", " tavlo-client 12"), false, false, 0},
        {"no NUL at all", std::string(DATAGRAM_SIZE, '5'), false, false, 0},
        {"cut before its NUL", std::string("250\0tavlo-client 12", 19), false, false, 0},
        {"cut inside the token", std::string("250\0tavlo-cl", 12), false, false, 0},
        {"empty", "", false, false, 0},
        {"just the NUL", std::string(1, '\0'), false, false, 0},
    };
    for (const auto &c : cases) {
        std::vector<char> data = bytes_of(c.data);
        uint32_t number = 0;
        EXPECT_EQ(read_announcement(data.data(), data.size(), c.from_server, number), c.announced)
            << c.name;
        EXPECT_EQ(number, c.number) << c.name;
    }
}

TEST(NetProto, StateNumbersWrapRound) {
    const struct {
        uint32_t a, b;
        bool newer;
    } cases[] = {
        {1, 0, true},
        {0, 1, false},
        {5, 5, false},
        {0, 4294967295u, true},
        {4294967295u, 0, false},
        {0x7FFFFFFFu, 0, true},
        {0x80000000u, 0, false},
        {3, 4294967290u, true},
    };
    for (const auto &c : cases)
        EXPECT_EQ(is_newer(c.a, c.b), c.newer) << c.a << " after " << c.b;
}

// The client's take of numbered states, as they arrive: late, repeated and reordered states
// are dropped, but one forged far ahead costs one real state and no more.
TEST(NetProto, ClientTakesTheNewestStates) {
    const struct {
        const char *name;
        std::vector<uint32_t> arrive;
        std::vector<uint32_t> taken;
    } cases[] = {
        {"in order", {1, 2, 3}, {1, 2, 3}},
        {"a loss", {1, 3, 4}, {1, 3, 4}},
        {"a duplicate", {1, 2, 2, 3}, {1, 2, 3}},
        {"reordered", {1, 3, 2, 4}, {1, 3, 4}},
        {"wrapping round", {4294967294u, 4294967295u, 0, 1}, {4294967294u, 4294967295u, 0, 1}},
        {"forged far ahead", {1, 2, 900000, 3, 4, 5}, {1, 2, 900000, 4, 5}},
        {"half the range ahead reads as behind", {10, 2147483658u, 11, 12}, {10, 11, 12}},
        {"a server counting from 1 again", {5000, 1, 2, 3}, {5000, 2, 3}},
    };
    for (const auto &c : cases) {
        std::vector<uint32_t> taken;
        uint32_t newest = 0;
        bool dropped = false, any = false;
        for (uint32_t n : c.arrive) {
            if (any && !take_state(n, newest, dropped)) {
                dropped = true;
                continue;
            }
            any = true;
            dropped = false;
            newest = n;
            taken.push_back(n);
        }
        EXPECT_EQ(taken, c.taken) << c.name;
    }
}
