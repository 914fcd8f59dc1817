#pragma once

#include "platform/win32/ComApartment.h"

#include <QStringList>

#include <memory>

#include <wincodec.h>
#include <wrl/client.h>

// The Windows Imaging Component as one thread uses it: COM joined for the thread's life, the
// imaging factory, and which file name endings the system's decoders read. Made on a
// thread's first use and ended with the thread, so COM is set up and torn down on the thread
// that decodes or lists: the saver's picture thread, or a picture worker's main thread. Never
// on the GUI thread, whose apartment belongs to Qt's windows (drag and drop, the clipboard)
// and which ends after them: there WIC is not used at all.
class WicThread
{
public:
    // The calling thread's own.
    static WicThread &current();

    WicThread(const WicThread &) = delete;
    WicThread &operator=(const WicThread &) = delete;

    // Null when WIC cannot be used on this thread, as on the GUI thread.
    IWICImagingFactory *factory() const { return pFactory.Get(); }
    // The name endings, lower case and without the dot, that a decoder installed on this
    // machine reads, as WIC's component registration lists them now.
    QStringList decoderSuffixes() const;
    // Those of them that none of Qt's image readers reads: WIC's share of the pictures.
    QStringList ownSuffixes() const;

private:
    WicThread();

    // Released before the apartment is left: members end in reverse order.
    std::unique_ptr<ComApartment> pApartment;
    Microsoft::WRL::ComPtr<IWICImagingFactory> pFactory;
};
