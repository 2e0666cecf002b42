#pragma once
// The About box: the program's version over the splash picture, with the
// two web links and the maker's contact lines.

#include <QDialog>
#include <QString>
#include <QUrl>
#include <cstdint>
#include <functional>

class QLabel;
class QPushButton;

// "%d.%d.%d.%d" of the high and low words of the most significant half,
// then of the least significant half.
QString FormatFileVersion(uint32_t mostSignificant, uint32_t leastSignificant);
// The version text of a program file; '' when the file is missing or carries
// no version. The programs of this build carry the build's version.
QString GetFileVersionText(const QString &fileName);

// Opens a web address with the desktop's browser, only when it is an http or
// https address; False (nothing opened) otherwise.
bool OpenWebLink(const QString &address);
// Replaces the desktop call (tests); an empty function restores it.
void SetWebLinkOpener(std::function<bool(const QUrl &)> opener);

class TAboutFrm : public QDialog {
    Q_OBJECT
public:
    // programFolder: where "html/images/splash.png" is looked up (the running
    // program's folder when empty).
    explicit TAboutFrm(QWidget *parent = nullptr, const QString &programFolder = QString());

    QLabel *Pic = nullptr;
    QLabel *Label1 = nullptr;  // the program maker's web site
    QLabel *Label2 = nullptr;  // the robot maker's web site
    QLabel *Label4 = nullptr;  // telephone and fax
    QLabel *VersionLabel = nullptr;
    QPushButton *OKBtn = nullptr;

    void FormCreate();
    // Opens the address of the clicked link label.
    bool Label1Click(QLabel *sender);
    void SpeedButton1Click();

    static QString MakerAddress();
    static QString RobotMakerAddress();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QString m_programFolder;
};

// Shows the About box modally and frees it.
void ShowAboutBox(QWidget *parent);
