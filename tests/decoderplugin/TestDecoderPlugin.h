#pragma once

#include <QImageIOHandler>
#include <QImageIOPlugin>

// An image format for tests whose decoder misbehaves on demand: a ".pvt" file holds one line,
// "pavona-test-decoder ACTION [ARGUMENT]", and its picture is 640 x 480 in the colour #RRGGBB
// given last. ACTION is "spin" (never ends, a core busy), "crash" (aborts), "hog" (allocates
// until its allocations fail, 3 GiB at most) or "sleep MS" (a picture after MS milliseconds).
class TestDecoderHandler : public QImageIOHandler
{
public:
    bool canRead() const override;
    bool read(QImage *_pImage) override;
    QVariant option(ImageOption _option) const override;
    bool supportsOption(ImageOption _option) const override;

    static bool canRead(QIODevice *_pDevice);
};

class TestDecoderPlugin : public QImageIOPlugin
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID "org.qt-project.Qt.QImageIOHandlerFactoryInterface" FILE
                          "TestDecoderPlugin.json")

public:
    Capabilities capabilities(QIODevice *_pDevice, const QByteArray &_sFormat) const override;
    QImageIOHandler *create(QIODevice *_pDevice, const QByteArray &_sFormat) const override;
};
