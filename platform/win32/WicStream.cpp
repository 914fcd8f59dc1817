/*
 * Answers COM's IStream calls from a QIODevice. The device's own position serves as the stream's,
 * shifted by iStart, so Read and Seek move it for whoever else uses the device. Write and SetSize
 * are refused, and the object's life follows its reference count alone: the Release that brings it
 * to zero deletes it.
 */
#include "platform/win32/WicStream.h"

#include <QIODevice>

#include <cstring>

WicStream *WicStream::create(QIODevice &_device)
{
    return new WicStream(_device);
}

WicStream::WicStream(QIODevice &_device) : device(_device), iStart(_device.pos()) {}

HRESULT WicStream::QueryInterface(REFIID _iid, void **_ppObject)
{
    if (!_ppObject)
        return E_POINTER;
    if (_iid == IID_IUnknown || _iid == IID_ISequentialStream || _iid == IID_IStream) {
        *_ppObject = static_cast<IStream *>(this);
        AddRef();
        return S_OK;
    }
    *_ppObject = nullptr;
    return E_NOINTERFACE;
}

ULONG WicStream::AddRef()
{
    return ++iReferences;
}

ULONG WicStream::Release()
{
    // The result of the decrement is kept because the member must not be read again: once this
    // reference is given up, another thread's Release may already have deleted the object.
    const ULONG iLeft = --iReferences;
    if (iLeft == 0)
        delete this;
    return iLeft;
}

HRESULT WicStream::Read(void *_pBuffer, ULONG _iSize, ULONG *_pRead)
{
    const qint64 iRead = device.read(static_cast<char *>(_pBuffer), _iSize);
    if (_pRead)
        *_pRead = iRead > 0 ? ULONG(iRead) : 0;
    // Fewer bytes than asked for mean the end of the stream, as with the system's file
    // streams.
    return iRead < 0 ? STG_E_READFAULT : S_OK;
}

HRESULT WicStream::Write(const void *, ULONG, ULONG *)
{
    return STG_E_ACCESSDENIED;
}

HRESULT WicStream::Seek(LARGE_INTEGER _iMove, DWORD _iOrigin, ULARGE_INTEGER *_pPosition)
{
    qint64 iBase = 0;
    switch (_iOrigin) {
    case STREAM_SEEK_SET:
        break;
    case STREAM_SEEK_CUR:
        iBase = device.pos() - iStart;
        break;
    case STREAM_SEEK_END:
        iBase = device.size() - iStart;
        break;
    default:
        return STG_E_INVALIDFUNCTION;
    }
    // With iStart 100 and the device at 150, STREAM_SEEK_CUR gives base 50; a move of -20 makes
    // the target 30 and the device seeks to 130. A move of -60 gives -10 and is refused here, as
    // the device would accept 90, a place before the stream's start.
    const qint64 iTarget = iBase + _iMove.QuadPart;
    if (iTarget < 0)
        return STG_E_INVALIDFUNCTION;
    if (!device.seek(iStart + iTarget))
        return STG_E_SEEKERROR;
    if (_pPosition)
        _pPosition->QuadPart = ULONGLONG(iTarget);
    return S_OK;
}

HRESULT WicStream::SetSize(ULARGE_INTEGER)
{
    return STG_E_ACCESSDENIED;
}

HRESULT WicStream::CopyTo(IStream *, ULARGE_INTEGER, ULARGE_INTEGER *, ULARGE_INTEGER *)
{
    return E_NOTIMPL;
}

HRESULT WicStream::Commit(DWORD)
{
    return S_OK;
}

HRESULT WicStream::Revert()
{
    return S_OK;
}

HRESULT WicStream::LockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD)
{
    return STG_E_INVALIDFUNCTION;
}

HRESULT WicStream::UnlockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD)
{
    return STG_E_INVALIDFUNCTION;
}

HRESULT WicStream::Stat(STATSTG *_pStat, DWORD)
{
    if (!_pStat)
        return STG_E_INVALIDPOINTER;
    // Zeroing also leaves pwcsName null, so the caller has no name to free, whichever flag it
    // passed.
    std::memset(_pStat, 0, sizeof(*_pStat));
    _pStat->type = STGTY_STREAM;
    // Counted from iStart, as positions are: 1000 bytes with iStart 100 give 900. The floor of 0
    // keeps a device shorter than iStart from wrapping round to a huge unsigned size.
    _pStat->cbSize.QuadPart = ULONGLONG(qMax<qint64>(0, device.size() - iStart));
    _pStat->grfMode = STGM_READ;
    return S_OK;
}

HRESULT WicStream::Clone(IStream **)
{
    return E_NOTIMPL;
}
