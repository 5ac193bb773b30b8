/*
 * Turns a termination signal into an ordinary call on the event loop. The handler's byte travels
 * through a non-blocking socket pair to a QSocketNotifier, whose slot drains it, restores the
 * default signal actions and then runs the stored callback. Without an application object only the
 * callback is stored.
 */
#include "platform/end_signals.h"

#include <cerrno>
#include <csignal>
#include <sys/socket.h>
#include <unistd.h>
#include <QCoreApplication>
#include <QSocketNotifier>

namespace {

constexpr int End_Signals[] = {SIGTERM, SIGINT, SIGHUP};

int signal_pair[2] = {-1, -1}; // written by the handler, read by the event loop
std::function<void()> end_handler;

void On_End_Signal(int)
{
    // The handler can interrupt code that is about to read errno, so write must not leave its own
    // value there.
    const int saved = errno;
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(signal_pair[0], &byte, 1);
    errno = saved;
}

void Handle_End_Signals(void (*handler)(int))
{
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int signal_number : End_Signals)
        ::sigaction(signal_number, &action, nullptr);
}

void On_Signal_Byte()
{
    char bytes[16];
    // Draining to empty folds several waiting signals into one call; the non-blocking socket ends
    // the loop.
    while (::read(signal_pair[1], bytes, sizeof bytes) > 0) {
    }
    // A second signal while the program still ends ends it at once.
    Handle_End_Signals(SIG_DFL);
    if (end_handler)
        end_handler();
}

} // namespace

void Watch_End_Signals(std::function<void()> on_end)
{
    end_handler = std::move(on_end);
    QCoreApplication* application = QCoreApplication::instance();
    if (!application)
        return;
    if (signal_pair[0] < 0) {
        if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, signal_pair) != 0) {
            signal_pair[0] = signal_pair[1] = -1;
            return; // the signals keep their default action: the program still ends
        }
        auto* notifier = new QSocketNotifier(signal_pair[1], QSocketNotifier::Read, application);
        QObject::connect(notifier, &QSocketNotifier::activated, notifier, [] { On_Signal_Byte(); });
    }
    Handle_End_Signals(On_End_Signal);
}
