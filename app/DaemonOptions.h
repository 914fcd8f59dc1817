#pragma once

#include "settings/model/SaverSettings.h"

#include <QString>
#include <QStringList>

#include <utility>
#include <vector>

class QCommandLineParser;

// The command line of the Linux screen-saver daemons: "--root" (draw into the daemon's
// window, named by XSCREENSAVER_WINDOW, or full screen without it), "--window-id ID" (a
// preview, as "/p ID"), "--folder DIR" (the picture folder for this run) and one option for
// each of SaverSettings::rows() ("--shuffle", "--seconds N", ...), with its opposite for a flag
// ("--no-shuffle", "--no-subfolders", ...), which win over the settings
// file for this run and are never written. Single-dash forms ("-root", "-window-id",
// "-folder", ...) are accepted as the daemons write them.

class DaemonOptions
{
public:
    // Whether the command line is a daemon's: its first argument is one of these options.
    // Every other command line keeps its own meaning.
    static bool isDaemonCommandLine(const QStringList &_listArguments);

    // One line saying what is wrong when the command line starts with an option that is no
    // mode: any "--" option, or a setting's option with one dash, given without "--root" or
    // "--window-id" before it. Empty for every other command line, which keeps its meaning
    // (the Windows modes, and the dialog for "/c", "/p:123", "-s" and the like).
    static QString strayOptionError(const QStringList &_listArguments);

    // Reads the options and, for "--root", the daemon's window variable. False, with a
    // one-line reason, when an option is unknown or lacks its value.
    bool parse(const QStringList &_listArguments, const QString &_sEnvironmentWindow);

    // Whether a window to draw into was given; without one the saver runs full screen.
    bool hasWindow() const { return !sWindowSource.isEmpty(); }
    // The window given, 0 when its text is not a number.
    quint32 window() const { return iWindow; }
    // One line saying that the window given names no window.
    QString windowError() const;
    // Whether a folder for this run was given; an empty one counts as none.
    bool hasFolder() const { return bHasFolder; }
    QString folder() const { return sFolder; }
    QString error() const { return sError; }
    // _settings with what the command line gives for this run laid over them.
    SaverSettings applied(const SaverSettings &_settings) const;

    // The folder that a "--folder" text means: a leading "~/" is the user's home, and a file
    // stands for the folder it lies in.
    static QString folderOf(const QString &_sText);

    // A window id in hexadecimal ("0x1e00003") or decimal, digits only; 0 when it is neither.
    static quint32 windowId(const QString &_sText);

private:
    void takeWindow(const QString &_sText, const QString &_sSource);
    // False, with the reason in sError, when a setting's value is misspelt or out of bounds.
    bool takeSettings(const QCommandLineParser &_parser);

    quint32 iWindow = 0;
    QString sWindowText;
    QString sWindowSource;
    bool bHasFolder = false;
    QString sFolder;
    QString sError;
    // Each setting given, with its value.
    std::vector<std::pair<const SaverSettings::Row *, int>> vSettings;
};
