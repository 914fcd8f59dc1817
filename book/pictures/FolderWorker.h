#pragma once

#include <QByteArray>
#include <QStringList>
#include <QtGlobal>

#include <cstdio>

// The folder worker: the program started once more, by itself, to list one picture folder
// (a PictureFolder) for the saver and to look at its files, from requests on its standard
// input to answers on its standard output. A file system that stops answering holds this
// process inside the kernel, never the saver, which ends at once and leaves this one to end
// when the file system lets it go. It dies with the saver. Its command line, kOption with the
// saver's process id, is looked at before any other, and a worker started by anything but its
// parent ends at once. The first request names the folder.
class FolderWorker
{
public:
    // What the saver asks, after the folder.
    enum class Ask : qint32 { ListMore, WorthListing, FileForPage };

    static constexpr const char *kOption = "--pavona-folder-worker=";
    static constexpr const char *kGreeting = "PavonaFW";
    // A listing of millions of names, with the image plugins loaded.
    static constexpr qint64 kMemoryBound = qint64(1536) * 1024 * 1024;
    // A message longer than this is no message of the other side's.
    static constexpr quint32 kLongestMessage = 1u << 30;
    static constexpr int kLengthBytes = 4;

    // Whether this command line starts a worker.
    static bool isWorkerCommandLine(const int &_iArgc, char **_ppArgv);
    // The arguments that start a worker for this process.
    static QStringList arguments();
    // The worker's whole life; the program's exit code.
    static int run(int _iArgc, char **_ppArgv);

    // The wire, both ways: a message is its length (kLengthBytes, big-endian) and its fields,
    // written by a QDataStream of streamVersion().
    static QByteArray message(const QByteArray &_sFields);
    static quint32 messageLength(const QByteArray &_sLength);
    static int streamVersion();

private:
    // Lists the folder that the first request names, and answers the requests after it.
    static int serve(std::FILE *_pAnswers);
    static bool readMessage(std::FILE *_pIn, QByteArray &_sFields);
    static bool writeMessage(std::FILE *_pOut, const QByteArray &_sFields);
};
