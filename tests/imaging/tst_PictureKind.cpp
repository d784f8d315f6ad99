/*
 * Passes paths to PictureKindOf and compares the kind it returns; no file is created, so the
 * answer can only come from the text of the path.
 */
#include "imaging/PictureKind.h"

#include <QTest>

// The reader a file name calls for: its last extension, any letter case; the contents are never looked at.
class tst_PictureKind : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void kinds_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("kind");
        using K = PictureKind;
        QTest::newRow("upper case JPG") << "/images/Photo.JPG" << int(K::Jpeg);
        QTest::newRow("jpeg") << "/images/p.jpeg" << int(K::Jpeg);
        QTest::newRow("mixed case bmp") << "/images/p.BmP" << int(K::Bmp);
        QTest::newRow("jpe") << "/images/photo.jpe" << int(K::None);
        QTest::newRow("gif") << "/images/photo.gif" << int(K::None);
        QTest::newRow("no extension") << "/images/photo" << int(K::None);
        QTest::newRow("dot in a folder") << "/my.pictures/photo" << int(K::None);
        QTest::newRow("last extension counts") << "/images/copy.bmp.jpg" << int(K::Jpeg);
        // Only a dot after the last slash counts, so the folder's .jpg is not taken for the
        // file's.
        QTest::newRow("dot in a folder, none in the name") << "/images.jpg/photo" << int(K::None);
        // The last extension is empty here, and the search does not go back to the .jpg before it.
        QTest::newRow("name ending with a dot") << "/images/photo.jpg." << int(K::None);
        // A leading dot is enough; no base name is required.
        QTest::newRow("name that is an extension") << "/images/.jpg" << int(K::Jpeg);
        QTest::newRow("two dots") << "/images/photo..bmp" << int(K::Bmp);
    }
    void kinds()
    {
        QFETCH(QString, name);
        QFETCH(int, kind);
        QCOMPARE(int(PictureKindOf(name)), kind);
    }
};

QTEST_GUILESS_MAIN(tst_PictureKind)
#include "tst_PictureKind.moc"
