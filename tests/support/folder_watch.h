#pragma once
// Waits for what happens to the files of a folder without polling in a
// loop: the condition is checked again each time the system reports that a
// file of the folder was written, renamed or removed.

#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <stdexcept>

namespace kw::test {

class FolderWatch {
public:
    explicit FolderWatch(const std::filesystem::path& folder) : fd_(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
    {
        if (fd_ < 0 ||
            ::inotify_add_watch(fd_, folder.c_str(), IN_CLOSE_WRITE | IN_MOVED_TO | IN_DELETE | IN_CREATE) < 0)
            throw std::runtime_error("cannot watch " + folder.string());
    }
    ~FolderWatch() { ::close(fd_); }
    FolderWatch(const FolderWatch&) = delete;
    FolderWatch& operator=(const FolderWatch&) = delete;

    // True once holds() is true, false when the timeout comes first.
    bool waitUntil(const std::function<bool()>& holds, std::chrono::milliseconds timeout)
    {
        const auto end = std::chrono::steady_clock::now() + timeout;
        for (;;) {
            if (holds())
                return true;
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
            if (left.count() <= 0)
                return false;
            pollfd events{fd_, POLLIN, 0};
            if (::poll(&events, 1, static_cast<int>(left.count())) > 0) {
                char drained[4096];
                while (::read(fd_, drained, sizeof drained) > 0) {
                }
            }
        }
    }

private:
    int fd_;
};

} // namespace kw::test
