#include "AppFixture.h"
#include "app/Artwork.h"
#include "app/Unit1.h"
#include "controls/ChronoBar.h"
#include "viewer/Unit2.h"

#include <QAction>
#include <QMenu>
#include <QSystemTrayIcon>
#include <QTest>
#include <QToolButton>

// The tray menu and the tool bar: their items as the user sees them, and where each one leads.
class tst_Commands : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void trayMenu()
    {
        AppFixture app;
        TForm1 form(app.context());
        QStringList captions;
        for (const QAction* action : form.PopupMenu1->actions())
            captions.append(action->isSeparator() ? QStringLiteral("-") : action->text());
        QCOMPARE(captions, (QStringList{"A propos", "-", "Paramètres", "Options", "-", "Plein écran", "Activer", "-",
                                        "Quitter"}));
        QVERIFY(form.Activer1->isCheckable());
        QVERIFY(!form.Activer1->isChecked());
        QCOMPARE(form.TrayIcon->toolTip(), QStringLiteral("Quorvelle"));
        QCOMPARE(form.TrayIcon->contextMenu(), form.PopupMenu1);
    }

    // With no notification area at the start, the icon waits: it is made once a tray comes, showing the state
    // the program is in by then, and only once.
    void trayIconWaitsForATray()
    {
        AppFixture app;
        AppContext context = app.context();
        context.trayIconDeferred = true;
        TForm1 form(context);
        QVERIFY(!form.TrayIcon);
        form.SetActive(true);
        form.ShowTrayIcon();
        QSystemTrayIcon* icon = form.TrayIcon;
        QVERIFY(icon);
        QVERIFY(icon->isVisible());
        QCOMPARE(icon->contextMenu(), form.PopupMenu1);
        QCOMPARE(icon->toolTip(), QStringLiteral("Quorvelle"));
        QCOMPARE(icon->icon().pixmap(16, 16).toImage(), Artwork::StateIcon(0).pixmap(16, 16).toImage());
        form.ShowTrayIcon();
        QCOMPARE(form.TrayIcon, icon);
        QCOMPARE(form.findChildren<QSystemTrayIcon*>().size(), 1);
    }

    void toolBar_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QRect>("geometry");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("hint");
        QTest::newRow("Ajouter") << "SpeedButton3" << QRect(0, 2, 75, 21) << "Ajouter"
                                 << "Ajouter des images";
        QTest::newRow("Supprimer") << "SpeedButton4" << QRect(75, 2, 75, 21) << "Supprimer"
                                   << "Supprimer la selection";
        QTest::newRow("rotation") << "SpeedButton7" << QRect(158, 2, 24, 21) << ""
                                  << "Activer la rotation des images";
        QTest::newRow("Options") << "SpeedButton2" << QRect(261, 2, 24, 21) << ""
                                 << "Options";
        QTest::newRow("plein écran") << "SpeedButton1" << QRect(293, 2, 24, 21) << ""
                                     << "Afficher plein écran";
        QTest::newRow("A Propos") << "SpeedButton6" << QRect(325, 2, 24, 21) << ""
                                  << "A Propos";
    }
    void toolBar()
    {
        QFETCH(QString, name);
        QFETCH(QRect, geometry);
        QFETCH(QString, caption);
        QFETCH(QString, hint);
        AppFixture app;
        TForm1 form(app.context());
        auto* button = form.ToolBar1->findChild<QToolButton*>(name);
        QVERIFY(button);
        // A captioned button is as wide as described, or as its caption needs in the font at hand; what follows
        // moves right by the room the captions took.
        const int addExtra = form.SpeedButton3->width() - 75;
        const int removeExtra = form.SpeedButton4->width() - 75;
        QVERIFY(addExtra >= 0 && removeExtra >= 0);
        if (caption.isEmpty()) {
            QCOMPARE(button->geometry(), geometry.translated(addExtra + removeExtra, 0));
        } else {
            QCOMPARE(button->width(), qMax(geometry.width(), button->sizeHint().width()));
            QCOMPARE(button->pos(), geometry.topLeft() + QPoint(button == form.SpeedButton4 ? addExtra : 0, 0));
            QCOMPARE(button->height(), geometry.height());
        }
        QCOMPARE(form.ChronoBar1->geometry(), QRect(182 + addExtra + removeExtra, 2, 79, 21));
        QCOMPARE(button->text(), caption);
        QCOMPARE(button->toolTip(), hint);
        QVERIFY(!button->icon().isNull());
        QCOMPARE(button->isCheckable(), name == QStringLiteral("SpeedButton7"));
    }

    void commandsReachTheirTargets()
    {
        AppFixture app;
        TForm1 form(app.context());
        TForm2 viewer(&form);
        form.AttachForms(&viewer, nullptr);
        form.Afficher1->trigger();
        QVERIFY(form.isVisible());
        // "Paramètres" again: the window stays as it is.
        form.Afficher1->trigger();
        QVERIFY(form.isVisible());
        form.Pleincran1->trigger();
        QVERIFY(viewer.isVisible());
        viewer.close();
        QVERIFY(!viewer.isVisible());
        form.SpeedButton1->click();
        QVERIFY(viewer.isVisible());
        viewer.close();
        app.prompts.answer = UserPrompts::Answer::No;
        form.Close1->trigger();
        QCOMPARE(app.prompts.questions, QStringList{QStringLiteral("Quitter le programme Quorvelle?")});
        QVERIFY(!form.isVisible());
    }
};

QTEST_MAIN(tst_Commands)
#include "tst_Commands.moc"
