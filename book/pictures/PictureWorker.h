#pragma once

#include "book/pictures/PictureFile.h"
#include "settings/model/SaverSettings.h"

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QSizeF>
#include <QString>
#include <QStringList>

#include <cstdio>

// The picture worker: the program started once more, by itself, to decode pictures for the
// saver, one at a time, from requests on its standard input to answers on its standard
// output. A decoder that crashes, takes more memory than kMemoryBound or never ends takes only
// this process with it: the saver kills it and starts another. It dies with the saver. Its
// command line, kOption with the saver's process id, is looked at before any other, and a
// worker started by anything but its parent ends at once.
class PictureWorker
{
public:
    // What the worker is asked: the file as it was listed, the page it is made for and the
    // shape of the face that the page is stretched over (none: the page's own).
    struct Request {
        PictureFile file;
        QSize sizePage;
        SaverSettings::Fit fit = SaverSettings::Fit::Stretch;
        QSizeF sizeFace;
    };
    enum class Status : qint32 {
        // The file gives no picture.
        None,
        Picture,
        // The file changed while it was read: what came out may be a mix of old and new.
        Changed,
    };
    struct Answer {
        Status status = Status::None;
        // In 32-bit RGB, made for the page.
        QImage picture;
    };

    static constexpr const char *kOption = "--pavona-picture-worker=";
    // The worker's first words, so that a program that is not one is told at once.
    static constexpr const char *kGreeting = "PavonaPW";
    // A decoder's address space: the largest picture a reader accepts (PictureLoader) takes
    // 256 MiB, the decoders' own work as much again, the program's libraries the rest.
    static constexpr qint64 kMemoryBound = qint64(1536) * 1024 * 1024;

    // Whether this command line starts a worker.
    static bool isWorkerCommandLine(const int &_iArgc, char **_ppArgv);
    // The arguments that start a worker for this process.
    static QStringList arguments();
    // The worker's whole life; the program's exit code.
    static int run(int _iArgc, char **_ppArgv);

    // The answer to _request made here, on the calling thread. Pictures whose readers tell no
    // size are decoded only when _bUnsized: where the memory is bounded.
    static Answer answer(const Request &_request, const bool &_bUnsized);

    // The wire: a request is its length and its fields; an answer a fixed header and the
    // picture's rows.
    static QByteArray encode(const Request &_request);
    static bool readRequest(std::FILE *_pIn, Request &_request);
    static bool writeAnswer(std::FILE *_pOut, const Answer &_answer);
    static constexpr int kAnswerHeaderBytes = 12;
    // The picture's size in an answer's header, and the bytes of rows that follow.
    static Status parseHeader(const QByteArray &_sHeader, QSize &_size);
    static qint64 rowBytes(const QSize &_size)
    {
        return qint64(_size.width()) * _size.height() * 4;
    }
};
