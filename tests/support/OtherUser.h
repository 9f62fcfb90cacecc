// What another user does in a folder two users share: a child process that takes the unprivileged
// account 65534 plants files or renames names there. Only a test run as root can do that; others skip.
#pragma once
#include <ctime>
#include <fcntl.h>
#include <functional>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

inline bool CanActAsOtherUser() { return ::geteuid() == 0; }

// Runs act as the other user in a child process; true when it answered 0. Only system calls in
// act: the parent may hold locks of other threads.
inline bool AsOtherUser(const std::function<int()>& act)
{
    const pid_t pid = ::fork();
    if (pid < 0)
        return false;
    if (pid == 0) {
        if (::setgid(65534) != 0 || ::setuid(65534) != 0)
            ::_exit(2);
        ::_exit(act() == 0 ? 0 : 3);
    }
    int status = -1;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Creates name with bytes (mode 0644) as the other user, dated mtime (seconds since 1970) when
// that is not 0. True when it was done.
inline bool PlantAsOtherUser(const std::string& name, const std::string& bytes, time_t mtime = 0)
{
    return AsOtherUser([&] {
        const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd < 0)
            return 3;
        bool done = ::write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
        const timespec times[2] = {{mtime, 0}, {mtime, 0}};
        if (mtime != 0)
            done = done && ::futimens(fd, times) == 0;
        return ::close(fd) == 0 && done ? 0 : 4;
    });
}

// While it lives, the whole process acts as the other user where the system checks access
// (effective uid and gid; glibc changes them for every thread), so that a file root could write
// anyway is refused as it would be to a user. Only for a test run as root: Active() says so.
class TActingAsOtherUser {
public:
    TActingAsOtherUser()
    {
        active_ = CanActAsOtherUser() && ::setegid(65534) == 0 && ::seteuid(65534) == 0;
    }
    ~TActingAsOtherUser()
    {
        if (active_ && (::seteuid(0) != 0 || ::setegid(0) != 0))
            ::abort();
    }
    TActingAsOtherUser(const TActingAsOtherUser&) = delete;
    TActingAsOtherUser& operator=(const TActingAsOtherUser&) = delete;
    bool Active() const { return active_; }

private:
    bool active_ = false;
};
