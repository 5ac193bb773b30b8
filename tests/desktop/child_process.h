#pragma once
// A program the desktop tests start: the X server, the window manager and
// Ostrevane itself. It ends with the test (and with the test process, should
// that die first).
#include <map>
#include <string>
#include <vector>
#include <sys/types.h>

class Child_Process {
public:
    // Starts `program` with `arguments`, the test's environment changed by
    // `environment` (an empty value removes a variable). `keep_fd`, when not
    // -1, stays open in the child under the same number. Output goes to `log`
    // (appended), or nowhere when it is empty.
    Child_Process(const std::string& program, const std::vector<std::string>& arguments,
                  const std::map<std::string, std::string>& environment = {}, const std::string& log = {},
                  int keep_fd = -1);
    ~Child_Process(); // Stop()
    Child_Process(const Child_Process&) = delete;
    Child_Process& operator=(const Child_Process&) = delete;

    bool Started() const { return pid_ > 0; }
    bool Running();
    // SIGTERM, then SIGKILL when it has not ended within `grace_ms`; true
    // when it ended on the SIGTERM (or had ended already).
    bool Stop(int grace_ms = 5000);
    // The exit status as waitpid gives it, once it has ended; -1 before.
    int Status() const { return status_; }

private:
    bool Reap(bool wait);

    pid_t pid_ = -1;
    int status_ = -1;
};
