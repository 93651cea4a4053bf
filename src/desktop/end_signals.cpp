/*
 * Turns SIGTERM, SIGINT and SIGHUP into a call on the GUI thread. The handler writes one byte into
 * a non-blocking pipe, a QSocketNotifier on the read end wakes the event loop, and takeSignals
 * drains the pipe and runs the end callback.
 */
#include "desktop/end_signals.h"

#include <QSocketNotifier>

#include <cerrno>

#include <fcntl.h>
#include <unistd.h>

namespace desktop {

namespace {

// The pipe's write end, for the handler.
volatile sig_atomic_t signalPipe = -1;

extern "C" void onEndSignal(int)
{
    // write may change errno, and the interrupted code may be about to read it, so errno is put
    // back.
    const int saved = errno;
    const char byte = 1;
    if (signalPipe >= 0) {
        const ssize_t written = ::write(signalPipe, &byte, 1);
        static_cast<void>(written); // a full pipe holds a signal already
    }
    errno = saved;
}

} // namespace

EndOnSignals::EndOnSignals(std::function<void()> end)
    : onEnd(std::move(end))
{
    // Non-blocking ends make the handler's write fail on a full pipe instead of hanging, and let
    // the drain loop stop once the pipe is empty.
    if (::pipe2(pipeEnds, O_CLOEXEC | O_NONBLOCK) != 0)
        return; // the signals keep their usual effect
    signalPipe = pipeEnds[1];
    notifier = std::make_unique<QSocketNotifier>(pipeEnds[0], QSocketNotifier::Read);
    QObject::connect(notifier.get(), &QSocketNotifier::activated, [this] { takeSignals(); });
    struct sigaction action {};
    action.sa_handler = onEndSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (std::size_t i = 0; i < std::size(handled); ++i) {
        struct sigaction before {};
        if (::sigaction(handled[i], nullptr, &before) != 0 || before.sa_handler == SIG_IGN)
            continue;
        installed[i] = ::sigaction(handled[i], &action, &previous[i]) == 0;
    }
}

EndOnSignals::~EndOnSignals()
{
    for (std::size_t i = 0; i < std::size(handled); ++i) {
        if (installed[i])
            ::sigaction(handled[i], &previous[i], nullptr);
    }
    // The handlers are put back and signalPipe is cleared before the ends are closed, so the
    // handler never writes to a closed or reused descriptor.
    signalPipe = -1;
    notifier.reset();
    for (int fd : pipeEnds) {
        if (fd >= 0)
            ::close(fd);
    }
}

// Empties the pipe, then ends once for however many signals came.
void EndOnSignals::takeSignals()
{
    char bytes[64];
    bool any = false;
    while (::read(pipeEnds[0], bytes, sizeof bytes) > 0)
        any = true;
    // The notifier can fire with nothing to read. In that case taken is left alone, so received()
    // counts only real signals.
    if (!any)
        return;
    ++taken;
    if (onEnd)
        onEnd();
}

} // namespace desktop
