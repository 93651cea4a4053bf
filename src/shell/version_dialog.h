#pragma once

#include <QDialog>

class QLabel;

// frmAbout: the program icon, title, version, description, credits and notice, and an OK
// button that is both the default and the cancel button. It shares nothing with the game.
class VersionDialog : public QDialog {
    Q_OBJECT
public:
    explicit VersionDialog(QWidget* parent);

    QLabel* lblVersion = nullptr;

private:
    void Form_Load();
    QLabel* label(const QRect& place, const QString& text);
};
