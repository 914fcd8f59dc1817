#pragma once

#include <objbase.h>

// COM for the thread that makes one, as long as it lives: joined on construction, left on
// destruction. A thread that another part of the program has already put in an apartment
// (Qt's GUI thread is single-threaded) keeps that one, and is not left on its behalf.
class ComApartment
{
public:
    ComApartment();
    ~ComApartment();
    ComApartment(const ComApartment &) = delete;
    ComApartment &operator=(const ComApartment &) = delete;

    // Whether COM can be used on this thread.
    bool isReady() const { return bReady; }

private:
    bool bReady = false;
    bool bJoined = false;
};
