#pragma once

#include <QString>
#include <functional>
#include <vector>

#include "platform/errors.h"
#include "platform/ui/host.h"

// A host that records what the game asked of the desktop instead of showing it.
class RecordingHost : public platform::Host {
public:
    struct Box {
        QString text;
        QString caption;
        platform::MessageIcon icon;
    };

    void messageBox(const QString& text, const QString& caption,
                    platform::MessageIcon icon) override
    {
        boxes.push_back({text, caption, icon});
        if (whileBoxIsUp)
            whileBoxIsUp();
    }
    void beep() override { ++beeps; }

    std::vector<Box> boxes;
    int beeps = 0;
    // Runs while a box is up, as the events the desktop's modal box lets through would.
    std::function<void()> whileBoxIsUp;
};
