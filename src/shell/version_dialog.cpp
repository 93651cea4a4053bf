/*
 * Builds the fixed-size version dialog by hand: an icon, word-wrapped black labels at fixed pixel
 * rectangles, an etched separator and an OK button. The version label is then filled from
 * build-time numbers. The main window holds the dialog in frmAbout and reuses it while it is open.
 */
#include "shell/version_dialog.h"

#include <QLabel>
#include <QPainter>
#include <QPushButton>

#include "platform/ui/design_pictures.h"
#include "shell/main_window.h"

namespace {

// The etched separator: a white line under a grey one.
class EtchedLine : public QWidget {
public:
    // Placed at a fixed spot within the dialog's 382-pixel width, and 3 pixels tall so both lines,
    // at rows 1 and 2, fit.
    EtchedLine(QWidget* parent) : QWidget(parent) { setGeometry(7, 175, 373, 3); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        // The white 2-pixel line is drawn first and the grey line one row above it, so the grey
        // lies over the white's upper edge.
        painter.setPen(QPen(Qt::white, 2));
        painter.drawLine(0, 2, 370, 2);
        painter.setPen(QColor(128, 128, 128));
        painter.drawLine(1, 1, 372, 1);
    }
};

} // namespace

VersionDialog::VersionDialog(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("ﾊﾞｰｼﾞｮﾝ情報"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    setFixedSize(382, 275);
    // Closing the dialog, by OK, Esc or the close box, deletes the dialog object.
    setAttribute(Qt::WA_DeleteOnClose);

    auto* picIcon = new QLabel(this);
    picIcon->setObjectName("picIcon");
    picIcon->setGeometry(16, 16, 36, 36);
    picIcon->setPixmap(QPixmap::fromImage(platform::ui::designPicture("program.ico")));

    label({70, 24, 259, 24}, QStringLiteral("ｱﾌﾟﾘｹｰｼｮﾝ ﾀｲﾄﾙ：コハクノモリアカデミー"))
        ->setObjectName("lblTitle");
    // This caption stands only until Form_Load replaces it at the end of the constructor.
    lblVersion = label({70, 48, 259, 15}, QStringLiteral("ﾊﾞｰｼﾞｮﾝ：1.00"));
    lblVersion->setObjectName("lblVersion");
    label({70, 72, 259, 78},
          QStringLiteral("ｱﾌﾟﾘｹｰｼｮﾝの説明：森の学園を舞台にした短いビジュアルノベルです。"
                         "文章と絵と音楽で物語をお楽しみください。\r\n"
                         "https://support.example.invalid/"))
        ->setObjectName("lblDescription");
    label({72, 152, 65, 17}, QStringLiteral("製作：霞亭"))->setObjectName("Label1");
    label({136, 152, 121, 17}, QStringLiteral("シナリオ：霞亭"))->setObjectName("Label2");
    label({264, 152, 105, 17}, QStringLiteral("声優：森野 こはく"))->setObjectName("Label3");
    new EtchedLine(this);
    label({17, 192, 258, 79},
          QStringLiteral("このソフトウェアは霞亭が製作し、その権利は霞亭が有します。"
                         "添付のデータを許可なく使用・再配布することを禁じます。"
                         "本ソフトウェアの実行により生じたいかなる損害についても、"
                         "製作者は責任を負いません。\r\nサポートは上記のホームページにて行います。"))
        ->setObjectName("lblDisclaimer");

    auto* cmdOK = new QPushButton(QStringLiteral("OK"), this);
    cmdOK->setObjectName("cmdOK");
    cmdOK->setGeometry(283, 216, 92, 23);
    cmdOK->setDefault(true);
    // Esc rejects a dialog; both end it the same way.
    connect(cmdOK, &QPushButton::clicked, this, &QDialog::accept);

    // Called last, because Form_Load writes through lblVersion, which must already be set.
    Form_Load();
}

// Makes a child label that the dialog owns and deletes with itself. Its text is forced to black
// through the palette, wrapped, and aligned top-left inside the given rectangle.
QLabel* VersionDialog::label(const QRect& place, const QString& text)
{
    auto* l = new QLabel(text, this);
    l->setGeometry(place);
    l->setWordWrap(true);
    l->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    QPalette colors = l->palette();
    colors.setColor(QPalette::WindowText, Qt::black);
    l->setPalette(colors);
    return l;
}

void VersionDialog::Form_Load()
{
    // Each %n is filled in order by arg: for example, major 1, minor 0 and revision 3 give version
    // 1.0.3.
    lblVersion->setText(QStringLiteral("ﾊﾞｰｼﾞｮﾝ %1.%2.%3")
                            .arg(VNPLAYER_VERSION_MAJOR)
                            .arg(VNPLAYER_VERSION_MINOR)
                            .arg(VNPLAYER_VERSION_REVISION));
}

// Opens the dialog without blocking the window; a second choice brings the open one to
// the front. OK, Enter, Esc and the close box unload it, and the next choice makes it anew.
void MainWindow::VerData_Click()
{
    if (!frmAbout)
        frmAbout = new VersionDialog(this);
    // show alone does not bring forward a dialog already open behind the window, hence raise and
    // activateWindow.
    frmAbout->show();
    frmAbout->raise();
    frmAbout->activateWindow();
}
