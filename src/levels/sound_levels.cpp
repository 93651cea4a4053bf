#include "levels/sound_levels.h"

#include <QAction>
#include <QDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QSlider>
#include <algorithm>
#include <cstdio>

#include "desktop/settings.h"
#include "platform/sound/mixer.h"
#include "shell/main_window.h"

namespace levels {

namespace {

struct LevelName {
    const char* caption;
    const char* setting;
};
const LevelName names[SoundLevels::levelCount] = {
    {"音楽", "music"}, {"効果音", "effects"}, {"声", "voices"}, {"ムービー", "movies"}, {"全体", "master"},
};

platform::SoundKind kindOf(SoundLevels::Level which)
{
    switch (which) {
    case SoundLevels::Music: return platform::SoundKind::Music;
    case SoundLevels::Effects: return platform::SoundKind::Effects;
    case SoundLevels::Voices: return platform::SoundKind::Voices;
    default: return platform::SoundKind::Movies;
    }
}

QString percentText(int percent)
{
    return QStringLiteral("%1%").arg(percent);
}

} // namespace

QString SoundLevels::caption(Level which)
{
    return QString::fromUtf8(names[which].caption);
}

QString SoundLevels::settingName(Level which)
{
    return QString::fromLatin1(names[which].setting);
}

// The remembered levels are taken as they are, a bad one as the nearest valid, with one
// line on the standard error for it.
SoundLevels::SoundLevels(MainWindow& window, desktop::Settings& settings, QMenu* menu)
    : window(window), settings(settings), mixer(window.mixer())
{
    for (int i = 0; i < levelCount; ++i) {
        QString problem;
        percents[i] = settings.volume(settingName(Level(i)), &problem);
        if (!problem.isEmpty())
            std::fprintf(stderr, "vnplayer: %s\n", problem.toLocal8Bit().constData());
        apply(Level(i));
    }
    menu->addSeparator();
    QAction* panelItem = menu->addAction(QStringLiteral("音量…"));
    connect(panelItem, &QAction::triggered, this, &SoundLevels::openPanel);
    muteItem = menu->addAction(QStringLiteral("消音"));
    muteItem->setCheckable(true);
    muteItem->setShortcut(QKeySequence(Qt::Key_M));
    // A held key presses once: its repeats would toggle it back and forth.
    muteItem->setAutoRepeat(false);
    connect(muteItem, &QAction::toggled, this, [this](bool on) { mixer.setMuted(on); });
}

// Nothing of the player's hand stays on the mixer, which may outlive it.
SoundLevels::~SoundLevels()
{
    delete panelWindow.data();
    mixer.setMuted(false);
    for (int i = 0; i < levelCount; ++i) {
        percents[i] = 100;
        apply(Level(i));
    }
}

void SoundLevels::setLevel(Level which, int percent)
{
    percents[which] = std::clamp(percent, 0, 100);
    settings.setVolume(settingName(which), percents[which]);
    apply(which);
    if (sliders[which] && sliders[which]->value() != percents[which])
        sliders[which]->setValue(percents[which]);
}

bool SoundLevels::muted() const
{
    return muteItem->isChecked();
}

void SoundLevels::apply(Level which)
{
    const float level = float(percents[which]) / 100.0f;
    if (which == Master)
        mixer.setMasterLevel(level);
    else
        mixer.setLevel(kindOf(which), level);
}

void SoundLevels::openPanel()
{
    if (!panelWindow)
        buildPanel();
    panelWindow->show();
    panelWindow->raise();
    panelWindow->activateWindow();
}

// A small window beside the game that does not hold it up: a slider for each level, its
// percentage beside it; Tab moves between them, the arrows and Page Up/Down move one.
void SoundLevels::buildPanel()
{
    auto* box = new QDialog(&window);
    box->setWindowTitle(QStringLiteral("音量"));
    box->setModal(false);
    auto* form = new QFormLayout(box);
    for (int i = 0; i < levelCount; ++i) {
        const Level which = Level(i);
        auto* slider = new QSlider(Qt::Horizontal, box);
        slider->setRange(0, 100);
        slider->setSingleStep(5);
        slider->setPageStep(25);
        slider->setValue(percents[i]);
        slider->setMinimumWidth(200);
        slider->setAccessibleName(caption(which));
        auto* shown = new QLabel(percentText(percents[i]), box);
        shown->setMinimumWidth(shown->fontMetrics().horizontalAdvance(QStringLiteral("100%")));
        connect(slider, &QSlider::valueChanged, this, [this, which, shown](int percent) {
            shown->setText(percentText(percent));
            if (percent != percents[which])
                setLevel(which, percent);
        });
        auto* row = new QHBoxLayout;
        row->addWidget(slider);
        row->addWidget(shown);
        auto* label = new QLabel(caption(which), box);
        label->setBuddy(slider);
        form->addRow(label, row);
        sliders[i] = slider;
    }
    panelWindow = box;
}

} // namespace levels
