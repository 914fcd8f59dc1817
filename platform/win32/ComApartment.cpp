#include "platform/win32/ComApartment.h"

ComApartment::ComApartment()
{
    // Decoders are free-threaded; a thread of our own needs no message loop for them.
    const HRESULT result = CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    bJoined = SUCCEEDED(result);
    bReady = bJoined || result == RPC_E_CHANGED_MODE;
}

ComApartment::~ComApartment()
{
    if (bJoined)
        CoUninitialize();
}
