#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// Pavona's entry in a user's xscreensaver settings (~/.xscreensaver): added at the end of the
// list of savers, or taken out again.
//
// Threat: the file is the user's own, with all of their xscreensaver settings in it. Only a
// file that xscreensaver wrote is changed, and in it only the lines of Pavona's entry and the
// number of the chosen saver, so that one-saver mode keeps its saver; every other byte stays.
// A missing file is written as xscreensaver writes it from its defaults (its app-defaults
// file), since a file with only a list of savers would lose every other default saver. The
// file is replaced in one step, so that a failure leaves the old one.
class XscreensaverList
{
public:
    struct Outcome {
        bool bOk = false;
        // One line: what changed, or why nothing could be done.
        QString sMessage;
    };

    // _sFile: the user's settings file; _sAppDefaults: xscreensaver's defaults, empty when
    // xscreensaver is not installed; _sUser: the name that the file's header gives.
    XscreensaverList(const QString &_sFile, const QString &_sAppDefaults, const QString &_sUser);

    // The entry that is added: the saver in the daemon's window, drawn with OpenGL.
    static QByteArray entryCommand() { return "pavona --root"; }
    // xscreensaver's defaults file on this system, empty when there is none.
    static QString findAppDefaults();

    Outcome add() const;
    Outcome remove() const;

private:
    struct Hack {
        int iFirstLine = 0;
        int iLastLine = 0;
        bool bPavona = false;
    };
    struct Parsed {
        QList<QByteArray> listLines;
        int iProgramsFirst = -1;
        int iProgramsLast = -1;
        QList<Hack> listHacks;
        int iSelectedLine = -1;
        int iModeLine = -1;
        QString sError;
    };

    Parsed read() const;
    // Keeps "selected:" on the same saver once _listRemoved are gone; says what changed.
    static QString renumberChosen(Parsed &_parsed, const QList<int> &_listRemoved);
    QByteArray newFile() const;
    bool write(const QByteArray &_sContent, QString &_sError) const;
    Outcome failed(const QString &_sWhy) const;

    QString sFile;
    QString sAppDefaults;
    QString sUser;
};
