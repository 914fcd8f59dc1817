#include <QImage>
#include <QtTest>

// The icon that Windows shows for the executable and its windows is the picture that the
// program sets as its window icon elsewhere.
class WindowsIconTest : public QObject
{
    Q_OBJECT

private slots:
    void iconFileShowsWindowIcon();
};

void WindowsIconTest::iconFileShowsWindowIcon()
{
    // Compared premultiplied, as the icon reader delivers it: taken back to straight alpha,
    // its half-transparent edge would be off by rounding.
    const QImage windowIcon =
        QImage(":/pavona.png").convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const QImage iconImage(PAVONA_ICON_FILE, "ICO");
    QVERIFY(!windowIcon.isNull());
    QVERIFY(!iconImage.isNull());
    QVERIFY(iconImage.hasAlphaChannel());
    const QImage iconFile = iconImage.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QCOMPARE(iconFile.size(), QSize(32, 32));
    QCOMPARE(windowIcon.size(), iconFile.size());
    int iDiffering = 0;
    for (int y = 0; y < iconFile.height(); ++y)
        for (int x = 0; x < iconFile.width(); ++x)
            if (iconFile.pixel(x, y) != windowIcon.pixel(x, y))
                ++iDiffering;
    QCOMPARE(iDiffering, 0);
}

QTEST_MAIN(WindowsIconTest)
#include "WindowsIconTest.moc"
