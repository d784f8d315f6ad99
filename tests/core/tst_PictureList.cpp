#include "core/PictureList.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTest>

#include <memory>

// The list of pictures as a model: its entries, their order and their thumbnails' lifetime. A model tester
// watches every change for breaches of Qt's model rules (rows announced, moved and removed as they really are).
class tst_PictureList : public QObject
{
    Q_OBJECT

private:
    static std::unique_ptr<Bitmap> thumbnail()
    {
        auto bitmap = std::make_unique<Bitmap>();
        bitmap->SetSize(56, 56);
        return bitmap;
    }

private Q_SLOTS:
    void entriesInOrder()
    {
        PictureList list;
        QAbstractItemModelTester tester(&list, QAbstractItemModelTester::FailureReportingMode::QtTest);
        list.append(QStringLiteral("/p/b.jpg"));
        list.append(QStringList{QStringLiteral("/p/c.jpg"), QStringLiteral("/p/d.bmp")});
        list.insert(0, QStringLiteral("/p/a.jpg"));
        list.insert(99, QStringLiteral("/p/e.jpg"));
        QCOMPARE(list.paths(), (QStringList{"/p/a.jpg", "/p/b.jpg", "/p/c.jpg", "/p/d.bmp", "/p/e.jpg"}));
        QCOMPARE(list.rowCount(), 5);
        QCOMPARE(list.index(3).data().toString(), QStringLiteral("/p/d.bmp"));
        QCOMPARE(list.path(5), QString());
        QCOMPARE(list.path(-1), QString());

        list.remove(1);
        list.remove(7);
        QCOMPARE(list.paths(), (QStringList{"/p/a.jpg", "/p/c.jpg", "/p/d.bmp", "/p/e.jpg"}));
        QSignalSpy reset(&list, &QAbstractItemModel::modelReset);
        list.setPaths({QStringLiteral("/q/x.jpg")});
        QCOMPARE(reset.count(), 1);
        QCOMPARE(list.paths(), QStringList{QStringLiteral("/q/x.jpg")});
        list.clear();
        QCOMPARE(list.count(), 0);
    }

    void move_data()
    {
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<bool>("moved");
        QTest::newRow("down") << 0 << 2 << "BCADE" << true;
        QTest::newRow("up") << 3 << 1 << "ADBCE" << true;
        QTest::newRow("to the end") << 1 << 4 << "ACDEB" << true;
        QTest::newRow("to the start") << 4 << 0 << "EABCD" << true;
        QTest::newRow("onto itself") << 2 << 2 << "ABCDE" << true;
        QTest::newRow("from outside") << 5 << 0 << "ABCDE" << false;
        QTest::newRow("to outside") << 0 << -1 << "ABCDE" << false;
    }
    // An entry moves with its id and its thumbnail; views learn of the move as one (their selection follows).
    void move()
    {
        QFETCH(int, from);
        QFETCH(int, to);
        QFETCH(QString, expected);
        QFETCH(bool, moved);
        PictureList list;
        QAbstractItemModelTester tester(&list, QAbstractItemModelTester::FailureReportingMode::QtTest);
        list.setPaths({"A", "B", "C", "D", "E"});
        const quint64 id = list.entryId(qBound(0, from, 4));
        list.setThumbnail(qBound(0, from, 4), thumbnail());
        const Bitmap* carried = list.thumbnail(qBound(0, from, 4));
        QSignalSpy movedRows(&list, &QAbstractItemModel::rowsMoved);

        QCOMPARE(list.move(from, to), moved);
        QCOMPARE(list.paths().join(QString()), expected);
        QCOMPARE(movedRows.count(), moved && from != to ? 1 : 0);
        if (moved) {
            QCOMPARE(list.rowOf(id), to);
            QCOMPARE(list.thumbnail(to), carried);
        }
    }

    // Every thumbnail is counted while an entry holds it and freed once: on replacement, removal, reset,
    // freeThumbnails and the list's end. A failed load (an empty bitmap) counts as made.
    void thumbnailLifetime()
    {
        const int before = PictureList::liveThumbnails();
        {
            PictureList list;
            list.setPaths({"A", "B", "C", "D"});
            QSignalSpy changed(&list, &QAbstractItemModel::dataChanged);
            QVERIFY(!list.index(0).data(PictureList::ThumbnailRole).isValid());
            list.setThumbnail(0, thumbnail());
            list.setThumbnail(1, std::make_unique<Bitmap>());
            list.setThumbnail(2, thumbnail());
            list.setThumbnail(9, thumbnail());
            QCOMPARE(changed.count(), 3);
            QCOMPARE(PictureList::liveThumbnails(), before + 3);
            QCOMPARE(list.index(0).data(PictureList::ThumbnailRole).value<QImage>().size(), QSize(56, 56));
            QVERIFY(list.index(1).data(PictureList::ThumbnailRole).isValid());
            QVERIFY(list.index(1).data(PictureList::ThumbnailRole).value<QImage>().isNull());

            list.setThumbnail(0, thumbnail());
            QCOMPARE(PictureList::liveThumbnails(), before + 3);
            list.remove(1);
            QCOMPARE(PictureList::liveThumbnails(), before + 2);
            list.freeThumbnails();
            QCOMPARE(PictureList::liveThumbnails(), before);
            QCOMPARE(list.count(), 3);
            QVERIFY(!list.hasThumbnail(0));

            list.setThumbnail(0, thumbnail());
            list.setPaths({"E"});
            QCOMPARE(PictureList::liveThumbnails(), before);
            list.setThumbnail(0, thumbnail());
        }
        QCOMPARE(PictureList::liveThumbnails(), before);
    }

    // An id names one entry for the whole run: a removed entry's id finds nothing, a new entry gets a new one.
    void idsFindMovedAndRemovedEntries()
    {
        PictureList list;
        list.setPaths({"A", "B", "C"});
        const quint64 b = list.entryId(1);
        QVERIFY(b != 0);
        QCOMPARE(list.entryId(3), quint64(0));
        list.move(1, 2);
        QCOMPARE(list.rowOf(b), 2);
        list.remove(2);
        QCOMPARE(list.rowOf(b), -1);
        list.append(QStringLiteral("B"));
        QVERIFY(list.entryId(2) != b);
        QCOMPARE(list.rowOf(b), -1);
    }

    // A thumbnail request mark belongs to its entry and leaves with it.
    void thumbnailWantedStaysWithItsEntry()
    {
        PictureList list;
        list.setPaths({"A", "B"});
        list.setThumbnailWanted(0, true);
        list.move(0, 1);
        QVERIFY(!list.thumbnailWanted(0));
        QVERIFY(list.thumbnailWanted(1));
        list.remove(1);
        QVERIFY(!list.thumbnailWanted(0));
        QVERIFY(!list.thumbnailWanted(5));
    }
};

QTEST_GUILESS_MAIN(tst_PictureList)
#include "tst_PictureList.moc"
