/*
 * Checks how PathElider shortens a path to a width: leading folders give way to an ellipsis one at
 * a time, then the ellipsis itself goes, and the file name stays whole. The table test uses a
 * character count as its measure, while the last test uses real font metrics.
 */
#include "controls/PathElider.h"

#include <QTest>

// Path shortening, measured here with one pixel per character so that every step can be reached exactly.
class tst_PathElider : public QObject
{
    Q_OBJECT

private:
    static QString shorten(const QString& path, int maxWidth)
    {
        return PathElider::elideFoldersWith(
            path, [](const QString& text) { return int(text.size()); }, maxWidth);
    }

private Q_SLOTS:
    void steps_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("maxWidth");
        QTest::addColumn<QString>("expected");
        const QString path = QStringLiteral("/home/ana/Photos/2003/plage.jpg");
        QTest::newRow("fits") << path << 100 << path;
        // The path is 31 characters long, and a width equal to the limit counts as fitting.
        QTest::newRow("exactly fits") << path << int(path.size()) << path;
        QTest::newRow("first folder") << path << 30 << "/.../ana/Photos/2003/plage.jpg";
        QTest::newRow("second folder") << path << 26 << "/.../Photos/2003/plage.jpg";
        // Keeping Photos would take 26 characters, over 23; dropping it leaves 19.
        QTest::newRow("third folder") << path << 23 << "/.../2003/plage.jpg";
        QTest::newRow("root ellipsis") << path << 18 << "/.../plage.jpg";
        // The form with the leading slash needs 14, one too many, so the slash is dropped.
        QTest::newRow("ellipsis") << path << 13 << ".../plage.jpg";
        QTest::newRow("bare name") << path << 12 << "plage.jpg";
        // The result is 9 wide against a limit of 3, so callers can get text wider than they asked
        // for.
        QTest::newRow("name never cut") << path << 3 << "plage.jpg";
        QTest::newRow("relative path") << "ab/cd/c.jpg" << 10 << ".../c.jpg";
        QTest::newRow("name only") << "c.jpg" << 1 << "c.jpg";
        // The name after the last slash is empty, and the slash stays.
        QTest::newRow("folder only") << "/home/ana/" << 6 << "/.../";
        QTest::newRow("root file") << "/plage.jpg" << 5 << "plage.jpg";
    }
    void steps()
    {
        QFETCH(QString, path);
        QFETCH(int, maxWidth);
        QFETCH(QString, expected);
        QCOMPARE(shorten(path, maxWidth), expected);
    }

    void fontMeasure()
    {
        const QFontMetrics metrics(QFont(QStringLiteral("DejaVu Sans"), 9));
        const QString path = QStringLiteral("/home/ana/Photos/2003/Vacances/plage.jpg");
        // Measuring the expected text with the same metrics keeps the test independent of the font
        // actually found.
        const int limit = metrics.horizontalAdvance(QStringLiteral("/.../Vacances/plage.jpg"));
        const QString shortened = PathElider::elideFolders(path, metrics, limit);
        QCOMPARE(shortened, QStringLiteral("/.../Vacances/plage.jpg"));
        QVERIFY(metrics.horizontalAdvance(shortened) <= limit);
    }
};

QTEST_MAIN(tst_PathElider)
#include "tst_PathElider.moc"
