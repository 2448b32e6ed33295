#pragma once

// Things that are not regular files, put where a reader expects a file, and a way to run a read
// over them that cannot hang the test: a reader blocked on a FIFO is released after a few
// seconds by a writer that opens and closes the FIFO, and the read then counts as too slow. A
// FIFO must not even be opened (the open would release a writer waiting on it): an inotify watch
// on it sees any open.

#include "support/recordingcalls.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <ostream>
#include <string>
#include <thread>

namespace testsupport {

enum class HostileKind
{
    Fifo,
    LinkToFifo,
    Directory,
    LinkToDevZero,
    Socket
};

inline void PrintTo(HostileKind kind, std::ostream *out)
{
    static const char *const names[] = {"Fifo", "LinkToFifo", "Directory", "LinkToDevZero",
                                        "Socket"};
    *out << names[static_cast<int>(kind)];
}

constexpr HostileKind kHostileKinds[] = {HostileKind::Fifo, HostileKind::LinkToFifo,
                                         HostileKind::Directory, HostileKind::LinkToDevZero,
                                         HostileKind::Socket};

// Makes a thing of that kind at path (its folder created as needed); false when it cannot.
// A FIFO that a link points to lies beside path, named path + ".fifo".
inline bool makeHostile(const std::filesystem::path &path, HostileKind kind)
{
    std::filesystem::create_directories(path.parent_path());
    std::filesystem::remove(path);
    switch (kind) {
    case HostileKind::Fifo:
        return mkfifo(path.c_str(), 0600) == 0;
    case HostileKind::LinkToFifo: {
        const std::string fifo = path.string() + ".fifo";
        return mkfifo(fifo.c_str(), 0600) == 0 && symlink(fifo.c_str(), path.c_str()) == 0;
    }
    case HostileKind::Directory:
        return std::filesystem::create_directory(path);
    case HostileKind::LinkToDevZero:
        return symlink("/dev/zero", path.c_str()) == 0;
    case HostileKind::Socket: {
        sockaddr_un address = {};
        address.sun_family = AF_UNIX;
        if (path.string().size() >= sizeof address.sun_path)
            return false;
        std::strcpy(address.sun_path, path.c_str());
        const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
        const bool bound =
            fd >= 0 && bind(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) == 0;
        if (fd >= 0)
            close(fd);
        return bound;
    }
    }
    return false;
}

// Runs read and tells whether it came back at once (within two seconds). Meanwhile a FIFO at
// path is opened for writing after that time, so a reader waiting on it comes back.
template <typename Read> bool comesBackAtOnce(const std::filesystem::path &path, Read read)
{
    std::mutex lock;
    std::condition_variable done;
    bool finished = false;
    std::thread releaser([&] {
        std::unique_lock<std::mutex> guard(lock);
        if (done.wait_for(guard, std::chrono::seconds(2), [&] { return finished; }))
            return;
        guard.unlock();
        const int fd = open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd >= 0)
            close(fd);
    });
    const auto start = std::chrono::steady_clock::now();
    read();
    const auto took = std::chrono::steady_clock::now() - start;
    {
        const std::lock_guard<std::mutex> guard(lock);
        finished = true;
    }
    done.notify_one();
    releaser.join();
    return took < std::chrono::seconds(2);
}

// Sees whether the thing at path (links followed) is opened while the watch lives.
class OpenWatch
{
public:
    explicit OpenWatch(const std::filesystem::path &path)
        : m_fd(inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
    {
        if (m_fd >= 0 && inotify_add_watch(m_fd, path.c_str(), IN_OPEN) < 0) {
            close(m_fd);
            m_fd = -1;
        }
    }
    ~OpenWatch()
    {
        if (m_fd >= 0)
            close(m_fd);
    }
    OpenWatch(const OpenWatch &) = delete;
    OpenWatch &operator=(const OpenWatch &) = delete;

    bool isValid() const { return m_fd >= 0; }
    // True once an open was seen.
    bool sawOpen() const
    {
        alignas(inotify_event) char events[4096];
        return read(m_fd, events, sizeof events) > 0;
    }

private:
    int m_fd;
};

// Names the rows of a test over kHostileKinds.
inline std::string hostileKindName(const testing::TestParamInfo<HostileKind> &info)
{
    return testing::PrintToString(info.param);
}

// Runs read over the thing at file with the platform's calls recorded: it must come back at
// once, after one debug line naming file, and a FIFO must never have been opened.
template <typename Read> void expectRefusedAtOnce(const std::filesystem::path &file, Read read)
{
    RecordingCalls fake;
    const platform::ScopedCalls scoped(fake);
    const bool fifo = std::filesystem::is_fifo(file);
    const OpenWatch watch(file);
    ASSERT_TRUE(!fifo || watch.isValid());
    EXPECT_TRUE(comesBackAtOnce(file, read));
    EXPECT_FALSE(fifo && watch.sawOpen()) << "the FIFO was opened";
    ASSERT_EQ(fake.debugTexts.size(), 1u);
    EXPECT_NE(fake.debugTexts[0].find(file.u16string()), std::u16string::npos);
}

} // namespace testsupport
