#include "tools/loopback/loopback_socket.h"

#include <arpa/inet.h>
#include <sys/socket.h>

#include <cerrno>
#include <system_error>

namespace kw::loopback {

namespace {

[[noreturn]] void throwSystemError(const char* what)
{
    throw std::system_error(errno, std::generic_category(), what);
}

} // namespace

sockaddr_in loopbackAddress(std::uint16_t port)
{
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port);
    return address;
}

LoopbackSocket::LoopbackSocket(std::uint16_t port) : socket_(socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0))
{
    if (!socket_.valid())
        throwSystemError("socket");
    // A fixed port must be had again at once after a restart, while the
    // last run's connections still linger in TIME_WAIT. A free port needs
    // no such leave, and without it no other socket can share the port.
    if (port != 0) {
        const int yes = 1;
        setsockopt(socket_.get(), SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    }
    sockaddr_in address = loopbackAddress(port);
    if (bind(socket_.get(), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
        throwSystemError("bind");
    socklen_t length = sizeof address;
    if (getsockname(socket_.get(), reinterpret_cast<sockaddr*>(&address), &length) != 0)
        throwSystemError("getsockname");
    port_ = ntohs(address.sin_port);
}

void LoopbackSocket::listen(int backlog)
{
    if (::listen(socket_.get(), backlog) != 0)
        throwSystemError("listen");
}

} // namespace kw::loopback
