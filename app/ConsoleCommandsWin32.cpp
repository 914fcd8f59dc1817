#include "ConsoleCommands.h"

bool ConsoleCommands::isConsoleCommand(int, char **)
{
    // Every command line opens a window, as Windows' screen-saver launcher expects.
    return false;
}

int ConsoleCommands::run(int, char **)
{
    return 1;
}
