#pragma once

#include <QtGlobal>

#include <objidl.h>

#include <atomic>

class QIODevice;

// A COM stream that reads a Qt device, so that a WIC decoder reads the picture's file through
// the device that Qt's image reader was given, as much of it as the decoder needs: no copy of
// the whole file, and no second opening by name. Read-only; positions count from where the
// device stood when the stream was made. The device must outlive every user of the stream.
class WicStream final : public IStream
{
public:
    // A new stream with one reference, which the caller owns.
    static WicStream *create(QIODevice &_device);

    WicStream(const WicStream &) = delete;
    WicStream &operator=(const WicStream &) = delete;

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID _iid, void **_ppObject) override;
    ULONG STDMETHODCALLTYPE AddRef() override;
    ULONG STDMETHODCALLTYPE Release() override;

    HRESULT STDMETHODCALLTYPE Read(void *_pBuffer, ULONG _iSize, ULONG *_pRead) override;
    HRESULT STDMETHODCALLTYPE Write(const void *, ULONG, ULONG *) override;
    HRESULT STDMETHODCALLTYPE Seek(LARGE_INTEGER _iMove, DWORD _iOrigin,
                                   ULARGE_INTEGER *_pPosition) override;
    HRESULT STDMETHODCALLTYPE SetSize(ULARGE_INTEGER) override;
    HRESULT STDMETHODCALLTYPE CopyTo(IStream *, ULARGE_INTEGER, ULARGE_INTEGER *,
                                     ULARGE_INTEGER *) override;
    HRESULT STDMETHODCALLTYPE Commit(DWORD) override;
    HRESULT STDMETHODCALLTYPE Revert() override;
    HRESULT STDMETHODCALLTYPE LockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override;
    HRESULT STDMETHODCALLTYPE UnlockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override;
    HRESULT STDMETHODCALLTYPE Stat(STATSTG *_pStat, DWORD _iFlags) override;
    HRESULT STDMETHODCALLTYPE Clone(IStream **) override;

private:
    explicit WicStream(QIODevice &_device);
    ~WicStream() = default;

    QIODevice &device;
    const qint64 iStart;
    std::atomic<ULONG> iReferences{1};
};
