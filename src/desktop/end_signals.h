#pragma once

#include <csignal>
#include <functional>
#include <iterator>
#include <memory>

class QSocketNotifier;

namespace desktop {

// SIGTERM, SIGINT and SIGHUP (the session ending, Ctrl+C in a terminal, the terminal
// closing) end the player the way its close box does, so that the record files still
// waiting to be written are completed and the exit status is that of any other end.
//
// The signal handler only writes a byte to a pipe, which is all a handler may safely do;
// the event loop finds the byte and runs `end` on the GUI thread. A signal the process was
// started ignoring (nohup) stays ignored. One instance at a time; its end puts back the
// handling the signals had before.
class EndOnSignals {
  public:
    static constexpr int handled[] = {SIGTERM, SIGINT, SIGHUP};

    explicit EndOnSignals(std::function<void()> end);
    ~EndOnSignals();
    EndOnSignals(const EndOnSignals&) = delete;
    EndOnSignals& operator=(const EndOnSignals&) = delete;

    // What a signal does from now on.
    void setEnd(std::function<void()> end) { onEnd = std::move(end); }
    // Whether a signal has been taken from the pipe (and `end` run).
    bool received() const { return taken > 0; }

  private:
    void takeSignals();

    std::function<void()> onEnd;
    int pipeEnds[2] = {-1, -1};
    std::unique_ptr<QSocketNotifier> notifier;
    struct sigaction previous[std::size(handled)] = {};
    bool installed[std::size(handled)] = {};
    int taken = 0;
};

} // namespace desktop
