#pragma once

// The command lines that answer on the terminal and open no window, so that they work without
// an X display: --help (-h), --version, and the two that edit the user's xscreensaver list,
// --add-to-xscreensaver and --remove-from-xscreensaver. They belong to the Linux desktops: a
// Windows saver has no terminal and is started with Windows' own modes, so there is none.
class ConsoleCommands
{
public:
    // Whether argument 1 is one of them.
    static bool isConsoleCommand(int _iArgc, char **_pArgv);
    // Runs it and gives the exit code: 0 done, 1 with one line on standard error.
    static int run(int _iArgc, char **_pArgv);
};
