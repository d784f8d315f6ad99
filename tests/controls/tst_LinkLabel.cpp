/*
 * Drives a LinkLabel with synthetic events and checks its fonts, its signals and the URLs it hands
 * to its opener. Hover tests send enter and leave events straight to the widget, so no real
 * pointer is involved. Click tests install an opener that records calls, then compare the record
 * with what the click should have produced. Each slot builds its own label, so no state passes
 * between tests.
 */
#include "controls/LinkLabel.h"

#include <QSignalSpy>
#include <QTest>

// The link label: the hover font and the click.
class tst_LinkLabel : public QObject
{
    Q_OBJECT

private:
    static void enter(QWidget* widget)
    {
        // The three points are the local, scene and global positions; only the last needs mapping
        // to the screen.
        QEnterEvent event(QPointF(2, 2), QPointF(2, 2), widget->mapToGlobal(QPointF(2, 2)));
        // sendEvent delivers synchronously, so callers can check the font on the next line without
        // running an event loop.
        QCoreApplication::sendEvent(widget, &event);
    }
    static void leave(QWidget* widget)
    {
        QEvent event(QEvent::Leave);
        QCoreApplication::sendEvent(widget, &event);
    }

private Q_SLOTS:
    void hoverShowsTheFocusFontAndRestoresTheFontItHadOnEntering()
    {
        LinkLabel label;
        label.setText(QStringLiteral("quorvelle.example"));
        QFont normal(QStringLiteral("DejaVu Sans"));
        normal.setPixelSize(12);
        label.setFont(normal);
        QFont hover = normal;
        hover.setUnderline(true);
        label.SetFocusFont(hover);
        // The label keeps its own copy of the focus font.
        hover.setBold(true);
        QVERIFY(!label.FocusFont().bold());

        QStringList seen;
        connect(&label, &LinkLabel::OnMouseEnter, this, [&](QObject* sender) {
            // A failed QCOMPARE returns from this lambda only; the missing entry then shows up in
            // the final comparison of seen.
            QCOMPARE(sender, &label);
            // The font is read while the signal is being delivered, which pins the order: the
            // hover font is already set on enter, and the old one is already back on leave.
            seen << QStringLiteral("enter underline=%1").arg(label.font().underline());
        });
        connect(&label, &LinkLabel::OnMouseLeave, this, [&](QObject* sender) {
            QCOMPARE(sender, &label);
            seen << QStringLiteral("leave underline=%1").arg(label.font().underline());
        });
        enter(&label);
        QVERIFY(label.font().underline());
        QCOMPARE(label.font().pixelSize(), 12);
        leave(&label);
        QCOMPARE(label.font(), normal);
        QCOMPARE(seen, QStringList({"enter underline=1", "leave underline=0"}));

        // A font set while the pointer is outside is the one restored after the next hover.
        QFont bigger = normal;
        bigger.setPixelSize(20);
        label.setFont(bigger);
        enter(&label);
        QVERIFY(label.font().underline());
        // The focus font replaces the label's font whole: 20 pixels give way to the focus font's
        // 12, not just to an underline.
        QCOMPARE(label.font().pixelSize(), 12);
        leave(&label);
        QCOMPARE(label.font().pixelSize(), 20);
    }

    void clickOpensTheLink_data()
    {
        QTest::addColumn<QString>("link");
        QTest::addColumn<QList<QUrl>>("opened");
        QTest::newRow("web address") << QStringLiteral("http://quorvelle.example/")
                                     << QList<QUrl>{QUrl("http://quorvelle.example/")};
        // The expected URL gains the http scheme but no trailing slash.
        QTest::newRow("host name alone") << QStringLiteral("quorvelle.example")
                                         << QList<QUrl>{QUrl("http://quorvelle.example")};
        QTest::newRow("local file") << QStringLiteral("/tmp/notes de voyage.txt")
                                    << QList<QUrl>{QUrl::fromLocalFile("/tmp/notes de voyage.txt")};
        QTest::newRow("empty link does nothing") << QString() << QList<QUrl>{};
    }
    void clickOpensTheLink()
    {
        QFETCH(QString, link);
        QFETCH(QList<QUrl>, opened);
        LinkLabel label;
        label.resize(80, 15);
        label.SetLink(link);
        QList<QUrl> urls;
        label.SetOpener([&](const QUrl& url) { urls.append(url); });
        QTest::mouseClick(&label, Qt::LeftButton, {}, QPoint(5, 5));
        // Comparing whole lists also proves that one click opens the link exactly once, or not at
        // all for the empty link.
        QCOMPARE(urls, opened);
    }

    void onlyALeftClickOverTheLabelCounts()
    {
        LinkLabel label;
        label.resize(80, 15);
        label.SetLink(QStringLiteral("http://quorvelle.example/"));
        int opened = 0;
        label.SetOpener([&](const QUrl&) { ++opened; });
        QTest::mouseClick(&label, Qt::RightButton, {}, QPoint(5, 5));
        QCOMPARE(opened, 0);
        // Pressed over the label, released outside it.
        QTest::mousePress(&label, Qt::LeftButton, {}, QPoint(5, 5));
        // x = 200 lies beyond the 80 pixel width, so the release lands outside although the press
        // was inside.
        QTest::mouseRelease(&label, Qt::LeftButton, {}, QPoint(200, 5));
        QCOMPARE(opened, 0);
        // A full click still works after the abandoned press, so the zero counts above don't come
        // from a dead label.
        QTest::mouseClick(&label, Qt::LeftButton, {}, QPoint(5, 5));
        QCOMPARE(opened, 1);
    }

    void aLaterClickHandlerReplacesTheLinkHandler()
    {
        LinkLabel label;
        label.resize(80, 15);
        label.SetLink(QStringLiteral("http://quorvelle.example/"));
        int opened = 0;
        int handled = 0;
        label.SetOpener([&](const QUrl&) { ++opened; });
        // Must come after SetLink: the handler set last is the one that runs.
        label.SetOnClick([&] { ++handled; });
        QTest::mouseClick(&label, Qt::LeftButton, {}, QPoint(5, 5));
        QCOMPARE(handled, 1);
        QCOMPARE(opened, 0);
    }
};

QTEST_MAIN(tst_LinkLabel)
#include "tst_LinkLabel.moc"
