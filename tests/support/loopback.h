// SPDX-License-Identifier: Zlib
// 127.0.0.1 at a port, the one address every network test and the tests' relay use. A header
// of its own, so the relay, a program of its own, shares it without the rest of the support.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>

#include <cstdint>

inline sockaddr_in loopback(int port) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return a;
}
