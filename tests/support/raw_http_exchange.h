#pragma once
// One HTTP exchange with a server on 127.0.0.1, at the byte level: the
// request goes out exactly as written (a Cookie header and all), and the
// answer is read until the server closes. For tests that look at headers a
// client library would consume.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

namespace kw::test {

struct RawResponse {
    std::string head; // up to and including the blank line
    std::string body;
};

inline RawResponse rawExchange(std::uint16_t port, std::string_view request,
                               std::chrono::milliseconds timeout = std::chrono::seconds(10))
{
    struct Socket {
        int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        ~Socket()
        {
            if (fd >= 0)
                ::close(fd);
        }
    } connection;
    if (connection.fd < 0)
        throw std::runtime_error("socket");
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port);
    if (::connect(connection.fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0)
        throw std::runtime_error("connect");
    while (!request.empty()) {
        const ssize_t sent = ::send(connection.fd, request.data(), request.size(), MSG_NOSIGNAL);
        if (sent <= 0)
            throw std::runtime_error("send");
        request.remove_prefix(static_cast<std::size_t>(sent));
    }
    std::string answer;
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        pollfd readable{connection.fd, POLLIN, 0};
        if (left.count() <= 0 || ::poll(&readable, 1, static_cast<int>(left.count())) <= 0)
            throw std::runtime_error("no end of the answer in time");
        char buffer[16384];
        const ssize_t received = ::recv(connection.fd, buffer, sizeof buffer, 0);
        if (received < 0)
            throw std::runtime_error("recv");
        if (received == 0)
            break;
        answer.append(buffer, static_cast<std::size_t>(received));
    }
    const std::size_t headEnd = answer.find("\r\n\r\n");
    if (headEnd == std::string::npos)
        throw std::runtime_error("an answer without a head");
    return {answer.substr(0, headEnd + 4), answer.substr(headEnd + 4)};
}

} // namespace kw::test
