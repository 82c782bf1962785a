#pragma once
// A TCP socket bound to 127.0.0.1: the listener of a loopback server, or a
// port that tests keep bound so that nobody else takes it.

#include "tools/loopback/unique_fd.h"

#include <netinet/in.h>

#include <cstdint>

namespace kw::loopback {

// The address 127.0.0.1:port.
sockaddr_in loopbackAddress(std::uint16_t port);

class LoopbackSocket {
public:
    // Binds 127.0.0.1:port; 0 picks a free port. Throws std::system_error
    // when the port cannot be had.
    explicit LoopbackSocket(std::uint16_t port = 0);

    // Throws std::system_error.
    void listen(int backlog);

    std::uint16_t port() const { return port_; }
    int fd() const { return socket_.get(); }

private:
    UniqueFd socket_;
    std::uint16_t port_ = 0;
};

} // namespace kw::loopback
