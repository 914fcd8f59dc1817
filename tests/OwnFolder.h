#pragma once

// "Pavona.ini" is read and written beside the running executable when it exists there. Tests
// that build book views in their own process run from a private copy of themselves in a
// fresh temporary folder, so that test processes running side by side never share that file.
class OwnFolder
{
public:
    // In the first process: copies the executable into a new temporary folder, runs the copy
    // with the same arguments, removes the folder, sets _iExitCode to the copy's result and
    // returns true. In the copy: returns false at once.
    static bool runCopy(char *argv[], int &_iExitCode);
};
