/*
 * Puts raw text/uri-list data into a QMimeData and compares the local paths that
 * DroppedFiles::LocalFiles draws from it. Working with bytes instead of ready-made URLs also
 * brings comments, escapes, missing line ends and junk into the test.
 */
#include "ui/DroppedFiles.h"

#include <QMimeData>
#include <QTest>

class tst_DroppedFiles : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void localFiles_data()
    {
        QTest::addColumn<QByteArray>("uriList");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("files in order, others left out")
            << QByteArray("file:///b/2.jpg\r\nhttps://example.org/x.jpg\r\nfile:///a/1.bmp\r\n")
            << QStringList{QStringLiteral("/b/2.jpg"), QStringLiteral("/a/1.bmp")};
        // The escapes are UTF-8 bytes: %C3%A9 is one é and %20 a space.
        QTest::newRow("comments skipped, escapes decoded")
            << QByteArray("# from a file manager\r\nfile:///tmp/%C3%A9t%C3%A9%201.jpeg\r\n")
            << QStringList{QStringLiteral("/tmp/été 1.jpeg")};
        QTest::newRow("last line without end") << QByteArray("file:///x.bmp") << QStringList{QStringLiteral("/x.bmp")};
        QTest::newRow("empty") << QByteArray() << QStringList();
        // The length is given because the data begins with a zero byte, where a constructor
        // without it would stop.
        QTest::newRow("binary junk") << QByteArray("\0\xff\xfe\r\n\r\n%%%\n", 12) << QStringList();
    }

    void localFiles()
    {
        QFETCH(QByteArray, uriList);
        QFETCH(QStringList, expected);
        QMimeData drop;
        drop.setData(QStringLiteral("text/uri-list"), uriList);
        QCOMPARE(DroppedFiles::LocalFiles(&drop), expected);
    }

    void noAddresses()
    {
        QCOMPARE(DroppedFiles::LocalFiles(nullptr), QStringList());
        QMimeData text;
        // This sets plain text only; a file address in it does not count as a dropped file.
        text.setText(QStringLiteral("file:///etc/passwd"));
        QCOMPARE(DroppedFiles::LocalFiles(&text), QStringList());
    }
};

QTEST_GUILESS_MAIN(tst_DroppedFiles)
#include "tst_DroppedFiles.moc"
