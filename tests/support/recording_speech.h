/*
 * Stands in for the speech service in tests and only records. check answers at once with problem,
 * and say logs the text and marks speech as going. stop logs "cut" only if something was being
 * said, and said() returns just the spoken texts, in order.
 */
#pragma once

#include <QString>
#include <functional>
#include <vector>

#include "access/speech.h"

// A speech service that only listens: what would have been said and cut off, in order.
class RecordingSpeech : public a11y::Speech {
public:
    void check(std::function<void(const QString&)> answer) override { answer(problem); }
    void say(const QString& text) override
    {
        log.push_back(QStringLiteral("say: ") + text);
        talking = true;
    }
    void stop() override
    {
        // A stop while silent adds nothing, so each "cut" marks a real interruption.
        if (talking)
            log.push_back(QStringLiteral("cut"));
        talking = false;
    }
    bool speaking() const override { return talking; }
    void setRate(double r) override { rate = r; }
    void setVolume(double v) override { volume = v; }

    std::vector<QString> said() const
    {
        std::vector<QString> texts;
        // "say: " is five characters long, so mid(5) leaves only the text.
        for (const QString& entry : log)
            if (entry.startsWith(QStringLiteral("say: ")))
                texts.push_back(entry.mid(5));
        return texts;
    }

    QString problem;
    std::vector<QString> log;
    bool talking = false;
    double rate = 0, volume = 0;
};
