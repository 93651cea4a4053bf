/*
 * Turns the control's named commands into MCI text commands sent under one alias. It tracks only
 * whether an open succeeded and whether the next play must start from 0. Open always closes first
 * and needs attach to have been called; while nothing is open, play, stop and prev are dropped
 * without sending anything. Mode asks the service each time and maps its reply to the old mode
 * numbers.
 */
#include "platform/media/multimedia_control.h"

#include "platform/mci/mci_command.h"
#include "platform/mci/mci_service.h"
#include "platform/media/movie_device.h"

namespace platform {

namespace {

constexpr std::string_view alias = "MMCTL1";

// A reply beginning with "error" is a failure; any other reply, an empty one included, counts as
// success.
bool isError(const std::string& reply)
{
    return reply.starts_with("error");
}

} // namespace

MultimediaControl::MultimediaControl(MciService& mci, Mixer& mixer, MovieTiming timing)
{
    attach(mci, mixer, std::move(timing));
}

MultimediaControl::MultimediaControl() = default;

void MultimediaControl::attach(MciService& service, Mixer& mixer, MovieTiming timing)
{
    mci = &service;
    display = std::make_shared<MovieDisplay>();
    registerMovieDevice(service, mixer, display, std::move(timing));
}

int MultimediaControl::Mode() const
{
    // The service is not asked without an open device, so a control that was never attached
    // reports 524 here too.
    if (!open)
        return modeNotReady;
    const std::string reply = send("status " + std::string(alias) + " mode");
    if (reply == "playing")
        return modePlaying;
    if (reply == "stopped")
        return modeStopped;
    if (reply == "paused")
        return modePaused;
    // Any other reply, an error included, reads as nothing open.
    return modeNotReady;
}

void MultimediaControl::setPropertyById(int dispatchId, bool value)
{
    if (dispatchId == 14)
        property14 = value;
    else if (dispatchId == 40)
        property40 = value;
}

bool MultimediaControl::command(std::string_view name)
{
    // Searched in order, each name matched with sameWord; "sound" has no handler, so it is
    // recognised and returns true while doing nothing.
    static constexpr struct {
        std::string_view name;
        void (MultimediaControl::*run)();
    } commands[] = {
        {"open", &MultimediaControl::openMovie},   {"close", &MultimediaControl::closeMovie},
        {"play", &MultimediaControl::playMovie},   {"stop", &MultimediaControl::stopMovie},
        {"prev", &MultimediaControl::rewindMovie}, {"sound", nullptr},
    };
    for (const auto& entry : commands) {
        if (!sameWord(name, entry.name))
            continue;
        if (entry.run)
            (this->*entry.run)();
        return true;
    }
    return false;
}

void MultimediaControl::openMovie()
{
    // Closing first means a failed open leaves the control closed, not still holding the previous
    // movie.
    closeMovie();
    if (!mci || FileName.empty())
        return;
    display->setWindow(hWndDisplay);
    std::string request = "open \"" + FileName + "\"";
    if (!DeviceType.empty())
        request += " type " + DeviceType;
    request += " alias " + std::string(alias);
    // The file's name goes beside the text too, so that any name opens (see MciService).
    open = !isError(mci->send(request, FileName));
}

void MultimediaControl::closeMovie()
{
    if (open)
        send("close " + std::string(alias));
    open = false;
    fromStart = false;
}

void MultimediaControl::playMovie()
{
    if (!open)
        return;
    send("play " + std::string(alias) + (fromStart ? " from 0" : ""));
    // The " from 0" set by rewindMovie is spent by this one play.
    fromStart = false;
}

void MultimediaControl::stopMovie()
{
    if (open)
        send("stop " + std::string(alias));
}

// The service has no seek: going back stops where the movie is, and the next play starts
// from the beginning.
void MultimediaControl::rewindMovie()
{
    if (!open)
        return;
    send("stop " + std::string(alias));
    fromStart = true;
}

std::string MultimediaControl::send(const std::string& what) const
{
    return mci->send(what);
}

} // namespace platform
