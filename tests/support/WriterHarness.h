// What the writer tests share: a forked child that tells its parent through a pipe, and sample
// text to write.
#pragma once
#include <functional>
#include <string>
#include <vector>
#include <sys/wait.h>
#include <unistd.h>

struct TForkedRun {
    bool started = false; // false when no pipe or child could be made
    int status = 0;       // as waitpid gave it
    std::string told;     // what the child sent
    bool ExitedWith(int code) const { return started && WIFEXITED(status) && WEXITSTATUS(status) == code; }
    bool Killed(int signal) const { return started && WIFSIGNALED(status) && WTERMSIG(status) == signal; }
};

// Runs body in a forked child, which exits with body's answer (1 for an exception that leaves
// it, 2 when what it put into told could not be sent); the parent reads told to its end and
// waits for the child.
inline TForkedRun RunForked(const std::function<int(std::string& told)>& body)
{
    TForkedRun run;
    int pipeFd[2];
    if (::pipe(pipeFd) != 0)
        return run;
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(pipeFd[0]);
        std::string told;
        int code = 1;
        try {
            code = body(told);
        } catch (...) {
            ::_exit(1);
        }
        for (std::size_t at = 0; at < told.size();) {
            const ssize_t n = ::write(pipeFd[1], told.data() + at, told.size() - at);
            if (n <= 0)
                ::_exit(2);
            at += static_cast<std::size_t>(n);
        }
        ::_exit(code);
    }
    ::close(pipeFd[1]);
    if (pid < 0) {
        ::close(pipeFd[0]);
        return run;
    }
    char buf[4096];
    for (ssize_t n; (n = ::read(pipeFd[0], buf, sizeof buf)) > 0;)
        run.told.append(buf, static_cast<std::size_t>(n));
    ::close(pipeFd[0]);
    ::waitpid(pid, &run.status, 0);
    run.started = true;
    return run;
}

// Runs body(0) to body(count - 1) in as many forked children at once, each exiting with 0 unless
// body raises; whether all of them did.
inline bool RunForkedAtOnce(int count, const std::function<void(int child)>& body)
{
    std::vector<pid_t> children;
    for (int c = 0; c < count; ++c) {
        const pid_t pid = ::fork();
        if (pid == 0) {
            try {
                body(c);
            } catch (...) {
                ::_exit(1);
            }
            ::_exit(0);
        }
        if (pid > 0)
            children.push_back(pid);
    }
    bool all = static_cast<int>(children.size()) == count;
    for (pid_t child : children) {
        int status = 0;
        ::waitpid(child, &status, 0);
        all = all && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }
    return all;
}

// Lines of C text, about 70 bytes each, every one ending in LF; tag tells two texts apart.
inline std::string SampleText(int lines, const char* tag)
{
    std::string text;
    for (int i = 0; i < lines; ++i)
        text += "int " + std::string(tag) + "_" + std::to_string(i) + " = compute(" + std::to_string(i * 7) +
                ", \"Text\"); // note\n";
    return text;
}
