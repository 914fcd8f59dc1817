#pragma once

// The command lines that answer on the terminal and open no window, so that they work without
// an X display: --help (-h) and --version.
class ConsoleCommands
{
public:
    // Whether argument 1 is one of them.
    static bool isConsoleCommand(int _iArgc, char **_pArgv);
    // Runs it and gives the exit code.
    static int run(int _iArgc, char **_pArgv);
};
