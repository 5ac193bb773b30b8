/*
 * Starts a program with fork and execve and makes sure it is collected again. The constructor
 * prepares arguments, environment and output before the fork; afterwards Reap is the one place
 * that calls waitpid and clears pid_, and Running, Stop and the destructor all go through it. A
 * pid_ of 0 or less means there is nothing to signal or wait for, which also covers a failed fork.
 */
#include "desktop/child_process.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <thread>
#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

std::vector<std::string> Child_Environment(const std::map<std::string, std::string>& changes)
{
    std::map<std::string, std::string> all;
    for (char** entry = environ; *entry; ++entry) {
        const std::string text = *entry;
        // Only the first equals sign splits, since a value may hold more of them: A=b=c gives the
        // name A and the value b=c.
        const size_t equals = text.find('=');
        if (equals != std::string::npos)
            all[text.substr(0, equals)] = text.substr(equals + 1);
    }
    for (const auto& [name, value] : changes) {
        if (value.empty())
            all.erase(name);
        else
            all[name] = value;
    }
    std::vector<std::string> result;
    for (const auto& [name, value] : all)
        result.push_back(name + "=" + value);
    return result;
}

} // namespace

Child_Process::Child_Process(const std::string& program, const std::vector<std::string>& arguments,
                             const std::map<std::string, std::string>& environment, const std::string& log,
                             int keep_fd)
{
    // Everything the child needs is made before the fork: after it, in a
    // process with threads, only async-signal-safe calls may run.
    std::vector<std::string> argument_texts{program};
    argument_texts.insert(argument_texts.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    // These pointers lead into argument_texts, so that vector must not grow or change from here
    // on.
    for (std::string& text : argument_texts)
        argv.push_back(text.data());
    argv.push_back(nullptr);
    std::vector<std::string> environment_texts = Child_Environment(environment);
    std::vector<char*> envp;
    for (std::string& text : environment_texts)
        envp.push_back(text.data());
    envp.push_back(nullptr);
    const int out = log.empty() ? open("/dev/null", O_WRONLY | O_CLOEXEC)
                                : open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    const pid_t parent = getpid();

    pid_ = fork();
    if (pid_ == 0) {
        // Ends with the test process, however that ends.
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        // If the parent died before prctl took effect, no death signal would ever come; a changed
        // parent id reveals that.
        if (getppid() != parent)
            _exit(127);
        // A process group of its own lets Stop reach the program's children too.
        setpgid(0, 0);
        if (out >= 0) {
            dup2(out, STDOUT_FILENO);
            dup2(out, STDERR_FILENO);
        }
        // Clears close-on-exec, so the descriptor survives execve.
        if (keep_fd >= 0)
            fcntl(keep_fd, F_SETFD, 0);
        execve(argv[0], argv.data(), envp.data());
        _exit(127);
    }
    if (out >= 0)
        close(out);
}

Child_Process::~Child_Process() { Stop(); }

bool Child_Process::Reap(bool wait)
{
    if (pid_ <= 0)
        return true;
    int status = 0;
    pid_t result;
    do {
        result = waitpid(pid_, &status, wait ? 0 : WNOHANG);
    } while (result < 0 && errno == EINTR);
    if (result == pid_ || (result < 0 && errno == ECHILD)) {
        // With ECHILD there is no status left to fetch, and 0 is recorded.
        status_ = result == pid_ ? status : 0;
        pid_ = -1;
        return true;
    }
    return false;
}

bool Child_Process::Running() { return !Reap(false); }

bool Child_Process::Stop(int grace_ms)
{
    if (pid_ <= 0)
        return true;
    if (Reap(false))
        return true;
    kill(pid_, SIGTERM);
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(grace_ms);
    while (std::chrono::steady_clock::now() < until) {
        if (Reap(false))
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // The group goes first, then the process itself in case it has not yet entered its own group.
    kill(-pid_, SIGKILL);
    kill(pid_, SIGKILL);
    Reap(true);
    return false;
}
