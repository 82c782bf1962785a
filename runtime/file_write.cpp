#include "runtime/file_write.h"

#include "text/system_text.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <random>
#include <string>
#include <system_error>
#include <utility>

namespace kw {

namespace {

bool failWith(int error, std::string* reason)
{
    if (reason)
        *reason = systemToGbk(std::generic_category().message(error != 0 ? error : EIO));
    return false;
}

// An open file descriptor, closed when it goes.
class Descriptor {
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return fd_; }
    void reset(int fd)
    {
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = fd;
    }
    // Closes it now; the close's own error counts, as a full disk may show
    // only there.
    bool close() { return ::close(std::exchange(fd_, -1)) == 0; }

private:
    int fd_;
};

// The file being written beside the chosen one; removed when it goes,
// unless it has become the chosen file.
class TemporaryFile {
public:
    // Creates a new file in folder, named after base, with the permissions
    // a new file gets; invalid when none could be created.
    TemporaryFile(const std::filesystem::path& folder, const std::string& base)
    {
        std::random_device seed;
        for (int attempt = 0; attempt < 100 && fd_.get() < 0; ++attempt) {
            path_ = folder / ("." + base + "." + std::to_string(seed()) + ".tmp");
            fd_.reset(::open(path_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
            if (fd_.get() < 0 && errno != EEXIST)
                break;
        }
    }
    ~TemporaryFile()
    {
        if (!path_.empty())
            ::unlink(path_.c_str());
    }
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;

    Descriptor& descriptor() { return fd_; }
    const std::filesystem::path& path() const { return path_; }
    // It is the chosen file now: nothing to remove.
    void keep() { path_.clear(); }

private:
    std::filesystem::path path_;
    Descriptor fd_{-1};
};

bool writeAll(int fd, std::string_view bytes)
{
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

bool writeStraight(const std::string& path, const Bytes& data, std::string* reason)
{
    errno = 0;
    Descriptor fd(::open(path.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC));
    if (fd.get() < 0 || !writeAll(fd.get(), data.view()) || !fd.close())
        return failWith(errno, reason);
    return true;
}

// Puts the written file in the chosen one's place in one step; with `keep`,
// only where no file is.
bool putInPlace(const std::filesystem::path& written, const std::string& path, ExistingFile existing)
{
    if (existing == ExistingFile::replace)
        return ::rename(written.c_str(), path.c_str()) == 0;
    if (::renameat2(AT_FDCWD, written.c_str(), AT_FDCWD, path.c_str(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno != EINVAL && errno != ENOSYS)
        return false;
    // A file system that cannot rename without replacing: a second name
    // that link() refuses to give over an existing file.
    if (::link(written.c_str(), path.c_str()) != 0)
        return false;
    ::unlink(written.c_str());
    return true;
}

} // namespace

// The whole of data goes into a new file beside the chosen one, which is
// flushed to the disk before it takes the chosen name in one step. Whatever
// fails on the way, the file under the chosen name stays as it was, and the
// new one goes.
bool writeFileAs(const std::string& path, const Bytes& data, ExistingFile existing, std::string* reason)
{
    if (path.empty())
        return failWith(ENOENT, reason);
    // The system would stop at a NUL and write to a different file.
    if (path.find('\0') != std::string::npos)
        return failWith(EINVAL, reason);

    struct stat existingFile {};
    const bool replacing = ::stat(path.c_str(), &existingFile) == 0;
    if (replacing && existing == ExistingFile::keep)
        return failWith(EEXIST, reason);
    if (replacing && S_ISDIR(existingFile.st_mode))
        return failWith(EISDIR, reason);
    // A device or a pipe is no file to replace: the bytes go straight to it.
    if (replacing && !S_ISREG(existingFile.st_mode))
        return writeStraight(path, data, reason);
    // A link to a file leads to the file that is replaced; the link stays.
    std::error_code unresolved;
    const std::filesystem::path chosen =
        replacing ? std::filesystem::canonical(path, unresolved) : std::filesystem::path(path);
    if (unresolved)
        return failWith(unresolved.value(), reason);

    std::filesystem::path folder = chosen.parent_path();
    if (folder.empty())
        folder = ".";
    errno = 0;
    TemporaryFile written(folder, chosen.filename().string());
    Descriptor& fd = written.descriptor();
    if (fd.get() < 0)
        return failWith(errno, reason);
    // The file it replaces keeps its permissions.
    if (replacing && ::fchmod(fd.get(), existingFile.st_mode & 07777) != 0)
        return failWith(errno, reason);
    if (!writeAll(fd.get(), data.view()) || ::fsync(fd.get()) != 0 || !fd.close())
        return failWith(errno, reason);
    if (!putInPlace(written.path(), chosen.string(), existing))
        return failWith(errno, reason);
    written.keep();
    // The new name itself is on the disk once the folder is.
    const Descriptor folderFd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (folderFd.get() >= 0)
        ::fsync(folderFd.get());
    return true;
}

std::optional<Bytes> readWholeFile(const std::string& path)
{
    Descriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    struct stat file {};
    if (fd.get() < 0 || ::fstat(fd.get(), &file) != 0 || !S_ISREG(file.st_mode))
        return std::nullopt;
    std::string bytes;
    char buffer[65536];
    for (;;) {
        const ssize_t got = ::read(fd.get(), buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return std::nullopt;
        if (got == 0)
            break;
        bytes.append(buffer, static_cast<std::size_t>(got));
    }
    return Bytes(std::move(bytes));
}

} // namespace kw
