#pragma once

#include <QByteArray>
#include <QProcess>
#include <QStringList>

// A private Xvfb with one X screen for every size given ("800x600x24"), for tests that need
// a desktop of several monitors. Qt shows each X screen as a screen of its own.
class XvfbServer
{
public:
    // _listExtra goes before the screens, e.g. {"+xinerama"}.
    explicit XvfbServer(const QStringList &_listSizes, const QStringList &_listExtra = {});
    ~XvfbServer();

    bool isRunning() const { return !sDisplay.isEmpty(); }
    // ":N", or ":N.S" for X screen _iScreen.
    QByteArray display(const int &_iScreen = -1) const;

private:
    QProcess process;
    QByteArray sDisplay;
};
