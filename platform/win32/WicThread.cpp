/*
 * Gives each thread its own COM apartment and WIC factory, and turns the registered decoders into
 * lists of name endings. Where the constructor stops early or a call fails, pFactory stays null;
 * decoderSuffixes() then answers with an empty list, and so does ownSuffixes(), which filters it.
 * Both lists are built anew on each call.
 */
#include "platform/win32/WicThread.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QImageReader>
#include <QRegularExpression>
#include <QString>
#include <QThread>

#include <string>

using Microsoft::WRL::ComPtr;

namespace
{
// The name endings that one decoder's registration gives, such as ".jpg;.jpeg,.jfif".
QStringList suffixesOf(IWICBitmapDecoderInfo &_info)
{
    // Asked twice: without a buffer for the length in characters, terminator included, then with a
    // buffer of that length.
    UINT iLength = 0;
    if (FAILED(_info.GetFileExtensions(0, nullptr, &iLength)) || iLength == 0)
        return QStringList();
    std::wstring sList(iLength, L'\0');
    if (FAILED(_info.GetFileExtensions(iLength, &sList[0], &iLength)))
        return QStringList();
    // Windows separates them with commas, Wine with semicolons.
    QStringList listSuffixes;
    // Reading from c_str() stops at the terminator, which sList counts in its size. ".JPG, .jpe;"
    // splits into ".JPG", ".jpe" and an empty piece, which the test drops, and gives "jpg" and
    // "jpe".
    for (const QString &sSuffix :
         QString::fromWCharArray(sList.c_str()).split(QRegularExpression("[,;\\s]+")))
        if (sSuffix.startsWith('.') && sSuffix.size() > 1)
            listSuffixes << sSuffix.mid(1).toLower();
    return listSuffixes;
}
} // namespace

WicThread &WicThread::current()
{
    thread_local WicThread wic;
    return wic;
}

WicThread::WicThread()
{
    // The GUI thread's apartment is Qt's, for its windows; a picture worker has no windows,
    // and its main thread is where it decodes.
    const QCoreApplication *const pApplication = QCoreApplication::instance();
    // Without an application object the GUI thread cannot be told from the others, so WIC stays
    // off then too. Under a plain QCoreApplication the cast gives null and the main thread goes
    // on.
    if (!pApplication || (qobject_cast<const QGuiApplication *>(pApplication) &&
                          QThread::currentThread() == pApplication->thread()))
        return;
    pApartment = std::make_unique<ComApartment>();
    if (pApartment->isReady())
        CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER,
                         IID_PPV_ARGS(pFactory.GetAddressOf()));
}

QStringList WicThread::decoderSuffixes() const
{
    ComPtr<IEnumUnknown> pComponents;
    if (!pFactory || FAILED(pFactory->CreateComponentEnumerator(
                         WICDecoder, WICComponentEnumerateDefault, pComponents.GetAddressOf())))
        return QStringList();
    QStringList listSuffixes;
    ComPtr<IUnknown> pComponent;
    ULONG iFetched = 0;
    // Next overwrites the pointer without releasing it, so the previous component is let go first.
    // At the end it returns S_FALSE, which SUCCEEDED would take for another component.
    while (pComponents->Next(1, pComponent.ReleaseAndGetAddressOf(), &iFetched) == S_OK) {
        ComPtr<IWICBitmapDecoderInfo> pInfo;
        if (SUCCEEDED(pComponent.As(&pInfo)))
            for (const QString &sSuffix : suffixesOf(*pInfo.Get()))
                if (!listSuffixes.contains(sSuffix))
                    listSuffixes << sSuffix;
    }
    return listSuffixes;
}

QStringList WicThread::ownSuffixes() const
{
    const QList<QByteArray> listQt = QImageReader::supportedImageFormats();
    QStringList listOwn;
    for (const QString &sSuffix : decoderSuffixes())
        if (!listQt.contains(sSuffix.toLatin1()))
            listOwn << sSuffix;
    return listOwn;
}
