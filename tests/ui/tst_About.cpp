/*
 * Tests the About dialog through what it shows for files made or copied for the purpose.
 * openDialog() blocks while the dialog is up, so Open() sets a timer beforehand that fires inside
 * it, takes a Snapshot() and clicks okButton; the checks then run on that copy. Most of the input
 * is built in memory by Pe() and the version block helpers and written to one temporary folder
 * that the tests share. The default locale set in initTestCase() decides the decimal commas in the
 * expected texts.
 */
#include "AppFixture.h"
#include "BinaryTestFiles.h"
#include "ProgramWindow.h"
#include "TestFiles.h"
#include "app/Application.h"
#include "controls/LinkLabel.h"
#include "formats/VersionInfo.h"
#include "ui/AboutDialog.h"
#include "ui/VersionResource.h"

#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace BinaryTestFiles;

namespace {

// What the dialog showed while it was open.
struct Shown
{
    bool visible = false;
    QMap<QString, QString> texts;
    QImage icon;
    // An unknown name gives an empty string, just like an empty label. `visible` is what tells a
    // dialog that never opened from one with nothing to say.
    QString text(const char* name) const { return texts.value(QString::fromLatin1(name)); }
};

// Copies the state out, since the dialog is closed by the time the tests compare. Texts are kept
// by object name, so labels without a name would share one entry.
Shown Snapshot(AboutDialog* about)
{
    Shown shown;
    shown.visible = about->isVisible();
    for (QLabel* label : about->findChildren<QLabel*>())
        shown.texts.insert(label->objectName(), label->text());
    shown.icon = about->iconLabel->pixmap().toImage();
    return shown;
}

// Opens the dialog; while it is shown, runs the test's step, records what it shows and presses "Ok".
Shown Open(AboutDialog& aboutDialog, const std::function<void(AboutDialog*)>& step = {})
{
    Shown shown;
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        AboutDialog* about = &aboutDialog;
        // Nothing is recorded if the dialog is not up, and `visible` stays false.
        if (!about->isVisible())
            return;
        if (step)
            step(about);
        // Taken before the click, which closes the dialog and would make isVisible() false.
        shown = Snapshot(about);
        QTest::mouseClick(about->okButton, Qt::LeftButton);
    });
    // Set before the blocking call: the timer needs a running event loop to fire, and that is the
    // dialog's own.
    timer.start(0);
    aboutDialog.openDialog();
    // Still pending when the dialog refused to open, as no event loop ran then.
    timer.stop();
    return shown;
}

// A version block with one string table. The table's key joins the language and code page that the
// translation list gives as 0x040C and 0x04E4; the two have to agree, because the strings are
// looked up through the translation.
QByteArray Strings(const QList<QPair<QString, QString>>& strings)
{
    return VersionBlock({{QStringLiteral("040C04E4"), strings}}, {{0x040C, 0x04E4}});
}

} // namespace

// The About dialog and the component that fills it from a file.
class tst_About : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    // Owner for the dialogs. It has to be a widget: the last row of notShown_data() expects a
    // dialog with a plain QObject as owner to stay closed.
    QWidget m_owner;

    QString write(const QString& name, const QByteArray& bytes)
    {
        const QString path = m_dir.filePath(name);
        // QVERIFY returns without a value, so it cannot be used in a function that gives one back;
        // qFatal() ends the run instead.
        if (!writeTestFile(path, bytes))
            qFatal("cannot write %s", qPrintable(path));
        return path;
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Sizes are written with the locale's decimal separator: the tests read them as a French desktop shows them.
        QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
    }

    void ownExecutable_data()
    {
        QTest::addColumn<QString>("path");
        QTest::newRow("the program") << QStringLiteral(QUORVELLE_EXE_PATH);
        QTest::newRow("this test, linked with the same sources") << QCoreApplication::applicationFilePath();
    }
    void ownExecutable()
    {
        QFETCH(QString, path);
        // Skips this row only; the row for the test's own executable still runs.
        if (!QFile::exists(path))
            QSKIP("the program is not built");
        // The block read back from the file is the one linked in.
        QCOMPARE(VersionInfo::FileVersionData(path), VersionResource::Block());

        AboutDialog aboutDialog(&m_owner);
        aboutDialog.SetFilename(path);
        const Shown shown = Open(aboutDialog);
        QVERIFY(shown.visible);
        QCOMPARE(shown.text("companyLabel"), QStringLiteral("Projet Quorvelle"));
        QCOMPARE(shown.text("productLabel"), QStringLiteral("Quorvelle"));
        QCOMPARE(shown.text("descriptionLabel"), QStringLiteral("Changement automatique du fond d'écran"));
        QCOMPARE(shown.text("versionLabel"), QStringLiteral("Version 1.0 (Build 1.0.0.1)"));
        QCOMPARE(shown.text("copyrightLabel"), QStringLiteral("Copyright © les auteurs de Quorvelle"));
        QCOMPARE(shown.text("originalNameLabel"), QStringLiteral("quorvelle"));
        QCOMPARE(shown.text("trademarksLabel"), QStringLiteral("Aucune marque déposée"));
        QCOMPARE(shown.text("webLink"), QString());
        QVERIFY(shown.text("pathLabel").endsWith(QLatin1Char('/') + QFileInfo(path).fileName()));
        // Date and size change with each build, so only their form is checked, as in `15/01/2004
        // 13:45:30 (1,21 Ko)`. The time may be missing, but if present its seconds are even.
        QVERIFY2(QRegularExpression(
                     QStringLiteral("^\\d\\d/\\d\\d/\\d{4}( \\d\\d:\\d\\d:\\d[02468])? \\(\\d+,\\d+ [KM]o\\)$"))
                     .match(shown.text("dateSizeLabel"))
                     .hasMatch(),
                 qPrintable(shown.text("dateSizeLabel")));
        // The program's icon: the sun of the landscape.
        QCOMPARE(shown.icon.size(), QSize(32, 32));
        QCOMPARE(QColor(shown.icon.pixel(22, 10)), QColor(255, 210, 60));
    }

    void versionLine_data()
    {
        QTest::addColumn<QByteArray>("block");
        QTest::addColumn<QString>("line");
        QTest::newRow("both") << Strings({{"ProductVersion", "3.0"}, {"FileVersion", "3.0.2.7"}})
                              << "Version 3.0 (Build 3.0.2.7)";
        // The blank before the bracket stays when the product version is missing, so the line
        // begins with a space.
        QTest::newRow("no product version") << Strings({{"FileVersion", "2.5"}}) << " (Build 2.5)";
        QTest::newRow("no file version") << Strings({{"ProductVersion", "3.0"}}) << "Version 3.0";
        // The block is valid and holds another string, so the dialog opens with an empty version
        // line.
        QTest::newRow("neither") << Strings({{"ProductName", "Autre"}}) << "";
    }
    void versionLine()
    {
        QFETCH(QByteArray, block);
        QFETCH(QString, line);
        const QString path = write(QStringLiteral("versions.exe"), Pe({{16, 1, block}}));
        AboutDialog aboutDialog(&m_owner);
        aboutDialog.SetFilename(path);
        const Shown shown = Open(aboutDialog);
        QVERIFY(shown.visible);
        QCOMPARE(shown.text("versionLabel"), line);
    }

    void onlyTheFirstTranslationIsUsed()
    {
        // The string tables and the translation list are in opposite orders. Expecting `Product`
        // shows that the first translation, 0x0409, picks the table, not the table's place in the
        // block. CompanyName exists only in the other table and has to stay empty: no single
        // string is borrowed from there.
        const QByteArray block =
            VersionBlock({{QStringLiteral("040C04E4"), {{"ProductName", "Produit"}, {"CompanyName", "Société"}}},
                          {QStringLiteral("040904B0"), {{"ProductName", "Product"}, {"LegalTrademarks", "TM"}}}},
                         {{0x0409, 0x04B0}, {0x040C, 0x04E4}});
        // The entries carry their resource type first: 14 for the icon group, 3 for the image it
        // refers to, 16 for the version block.
        const QString path =
            write(QStringLiteral("several.exe"),
                  Pe({{14, 1, GroupIcon({{32, 32, 1}})}, {3, 1, DibIcon(32, QColor(10, 200, 30))}, {16, 1, block}}));
        AboutDialog aboutDialog(&m_owner);
        aboutDialog.SetFilename(path);
        const Shown shown = Open(aboutDialog);
        QVERIFY(shown.visible);
        QCOMPARE(shown.text("productLabel"), QStringLiteral("Product"));
        QCOMPARE(shown.text("trademarksLabel"), QStringLiteral("TM"));
        QCOMPARE(shown.text("companyLabel"), QString());
        QCOMPARE(QColor(shown.icon.pixel(3, 3)), QColor(10, 200, 30));
    }

    void fileWithoutVersionData()
    {
        // A real program without our sections.
        const QString path = m_dir.filePath(QStringLiteral("true"));
        // QFile::copy() does not overwrite, so an existing copy would make it fail.
        QFile::remove(path);
        QVERIFY(QFile::copy(QStringLiteral("/bin/true"), path));
        AboutDialog aboutDialog(&m_owner);
        // Without old text an empty label would prove nothing, as it might never have been filled.
        aboutDialog.descriptionLabel->setText(QStringLiteral("old"));
        aboutDialog.SetFilename(path);
        const Shown shown = Open(aboutDialog);
        QVERIFY(shown.visible);
        for (const char* name : {"companyLabel", "productLabel", "descriptionLabel", "versionLabel", "copyrightLabel",
                                 "commentsLabel", "originalNameLabel", "trademarksLabel", "webLink"})
            QCOMPARE(shown.text(name), QString());
        // Missing version data does not keep the dialog shut: path, date and size come from the
        // file itself.
        QVERIFY(shown.text("pathLabel").endsWith(QStringLiteral("/true")));
        QVERIFY(!shown.text("dateSizeLabel").isEmpty());
        QVERIFY(shown.icon.isNull());
    }

    void notShown_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("windowOwner");
        QTest::newRow("missing file") << QStringLiteral("missing.exe") << true;
        QTest::newRow("folder") << QStringLiteral("folder.exe") << true;
        QTest::newRow("unreadable root block") << QStringLiteral("noroot.exe") << true;
        QTest::newRow("no translation table") << QStringLiteral("notrans.exe") << true;
        // The file of this row is a good one, so the owner alone keeps the dialog closed.
        QTest::newRow("owner is not a window") << QStringLiteral("good.exe") << false;
    }
    void notShown()
    {
        QFETCH(QString, name);
        QFETCH(bool, windowOwner);
        // All the files are made again for each row; mkpath() also succeeds when the folder is
        // already there.
        QDir(m_dir.path()).mkpath(QStringLiteral("folder.exe"));
        write(QStringLiteral("good.exe"), Pe({{16, 1, Strings({{"ProductName", "Bon"}})}}));
        // The value has the length of a VS_FIXEDFILEINFO but, being all zeros, lacks its
        // signature.
        VersionNode noRoot{QStringLiteral("VS_VERSION_INFO"), QByteArray(52, '\0'), {}, false, {}};
        write(QStringLiteral("noroot.exe"), Pe({{16, 1, EncodeNode(noRoot)}}));
        // Here the fixed part is in order but there are no child blocks, so no translation can
        // lead to a string table.
        VersionNode noTranslation{QStringLiteral("VS_VERSION_INFO"), FixedFileInfo(), {}, false, {}};
        write(QStringLiteral("notrans.exe"), Pe({{16, 1, EncodeNode(noTranslation)}}));

        QObject plainOwner;
        AboutDialog aboutDialog(windowOwner ? static_cast<QObject*>(&m_owner) : &plainOwner);
        AboutDialog* about = &aboutDialog;
        // Both labels start with old text so that the end of the test can tell a cleared label
        // from an untouched one.
        about->productLabel->setText(QStringLiteral("old"));
        about->pathLabel->setText(QStringLiteral("old path"));
        aboutDialog.SetFilename(m_dir.filePath(name));
        const Shown shown = Open(aboutDialog);
        QVERIFY(!shown.visible);
        // The version labels are cleared first; the path line keeps what it had.
        QCOMPARE(about->productLabel->text(), QString());
        QCOMPARE(about->pathLabel->text(), QStringLiteral("old path"));
    }

    void dateAndSizeLine()
    {
        // 1234 / 1024 = 1.2051, which gives the 1,21 Ko expected below. The file has no version
        // data, and the dialog opens all the same.
        const QString path = write(QStringLiteral("notes.txt"), QByteArray(1234, 'a'));
        QFile file(path);
        // setFileTime() works only on an open file.
        QVERIFY(file.open(QIODevice::ReadWrite));
        // An odd second, to be shown as the even one before it: 31 becomes 30.
        QVERIFY(file.setFileTime(QDateTime(QDate(2004, 1, 15), QTime(13, 45, 31)), QFileDevice::FileModificationTime));
        file.close();
        AboutDialog aboutDialog(&m_owner);
        aboutDialog.SetFilename(path);
        const Shown shown = Open(aboutDialog);
        QVERIFY(shown.visible);
        // Two-second resolution of file dates.
        QCOMPARE(shown.text("dateSizeLabel"), QStringLiteral("15/01/2004 13:45:30 (1,21 Ko)"));
    }

    void sizeText_data()
    {
        QTest::addColumn<qint32>("size");
        QTest::addColumn<QString>("text");
        // A negative size is formatted like any other number; three blanks stand in for the
        // missing prefix and keep the unit's width.
        QTest::newRow("not found") << -1 << "-1,00    o";
        QTest::newRow("zero") << 0 << "0,00    o";
        QTest::newRow("two digits") << 42 << "42,00    o";
        QTest::newRow("three digits, one decimal") << 999 << "999,0    o";
        // The unit changes with the number of digits and not at 1024: 1000 is already given in Ko,
        // as 1000 / 1024 = 0.977.
        QTest::newRow("four digits") << 1000 << "0,98 Ko";
        // 1152 / 1024 is exactly 1.125, a tie that rounding to even would turn into 1,12.
        QTest::newRow("half rounds away from zero") << 1152 << "1,13 Ko";
        // 123456 / 1024 = 120.56. From 100 upward one decimal is kept instead of two.
        QTest::newRow("six digits") << 123456 << "120,6 Ko";
        QTest::newRow("seven digits") << 1048576 << "1,00 Mo";
        // The largest qint32 is one byte short of 2 Go, and rounding takes it there.
        QTest::newRow("largest") << 2147483647 << "2,00 Go";
    }
    void sizeText()
    {
        QFETCH(qint32, size);
        QFETCH(QString, text);
        QCOMPARE(AboutDialog::SizeText(size), text);
    }

    void refreshWhileOpen()
    {
        const QString first = write(QStringLiteral("first.exe"), Pe({{16, 1, Strings({{"ProductName", "Premier"}})}}));
        const QString second = write(QStringLiteral("second.exe"), Pe({{16, 1, Strings({{"ProductName", "Second"}})}}));
        AboutDialog aboutDialog(&m_owner);
        aboutDialog.SetFilename(first);
        bool returnedAtOnce = false;
        const Shown shown = Open(aboutDialog, [&](AboutDialog*) {
            aboutDialog.SetFilename(second);
            // Called while the dialog is already up, this has to refresh it and return. If it
            // blocked, the step would not finish and the click on okButton that closes the dialog
            // would not come.
            aboutDialog.openDialog();
            returnedAtOnce = true;
        });
        QVERIFY(returnedAtOnce);
        QCOMPARE(shown.text("productLabel"), QStringLiteral("Second"));
        QVERIFY(shown.text("pathLabel").endsWith(QStringLiteral("/second.exe")));
    }

    void linkOpensTheSite()
    {
        // InternalName holds the site's address without a scheme; the address opened has the http
        // scheme and a closing slash added.
        const QString path =
            write(QStringLiteral("site.exe"), Pe({{16, 1, Strings({{"InternalName", "quorvelle.example"}})}}));
        AboutDialog aboutDialog(&m_owner);
        QList<QUrl> opened;
        aboutDialog.SetOpener([&](const QUrl& url) { opened.append(url); });
        // Both openers write to the same list, so a click that also followed the label's own link
        // would add a second entry and fail the comparison.
        aboutDialog.webLink->SetOpener([&](const QUrl& url) { opened.append(url); });
        // A link that must not be opened: the address has to come from the file.
        aboutDialog.webLink->SetLink(QStringLiteral("http://elsewhere.example/"));
        aboutDialog.SetFilename(path);
        Open(aboutDialog,
             [&](AboutDialog* about) { QTest::mouseClick(about->webLink, Qt::LeftButton, {}, QPoint(3, 3)); });
        QCOMPARE(opened, QList<QUrl>{QUrl(QStringLiteral("http://quorvelle.example/"))});
    }

    void layout()
    {
        // The dialog is not opened and gets no file, so these are the sizes, fonts and pictures it
        // is built with.
        AboutDialog aboutDialog(&m_owner);
        AboutDialog* about = &aboutDialog;
        QCOMPARE(about->windowTitle(), QStringLiteral("A Propos"));
        QCOMPARE(about->size(), QSize(410, 280));
        QCOMPARE(about->productLabel->geometry(), QRect(80, 17, 326, 59));
        QCOMPARE(about->productLabel->font().pixelSize(), 48);
        QVERIFY(about->productLabel->font().bold());
        QCOMPARE(about->okButton->geometry(), QRect(330, 250, 75, 25));
        QVERIFY(about->okButton->isDefault());
        QCOMPARE(about->iconLabel->geometry(), QRect(16, 16, 32, 32));
        const QImage banner = about->bannerLabel->pixmap().toImage();
        QCOMPARE(banner.size(), QSize(411, 77));
        QCOMPARE(QColor(banner.pixel(200, 71)), QColor(Qt::white));
        // Row 71 is still white; rows 72 to 76, the last five of the banner, form a blue band.
        // Only the dominance of blue is checked, so the shades may vary from row to row.
        for (int y = 72; y < 77; ++y) {
            const QColor band(banner.pixel(200, y));
            QVERIFY(band.blue() > band.red() && band.blue() > 127);
        }
        QVERIFY(about->webLink->FocusFont().underline());
        QCOMPARE(about->webLink->cursor().shape(), Qt::PointingHandCursor);
    }

    void mainWindowDescribesItsExecutable()
    {
        if (!QFile::exists(QStringLiteral(QUORVELLE_EXE_PATH)))
            QSKIP("the program is not built");
        AppFixture app;
        // The window describes the executable at the fixture's path, so the real program is put
        // there under the fixture's name.
        QVERIFY(QFile::copy(QStringLiteral(QUORVELLE_EXE_PATH), app.exePath()));
        ProgramWindow form(app.context());
        Application& links = form.links();
        Shown shown;
        // Open() does not fit here because showAbout() opens the dialog itself. This timer does
        // the same work from inside the dialog's event loop; with the form as its context it is
        // dropped if the form goes first.
        QTimer::singleShot(0, &form, [&] {
            shown = Snapshot(&links.aboutDialog());
            // Closes the dialog; showAbout() would not return otherwise.
            links.aboutDialog().okClicked();
        });
        form.showAbout();
        QVERIFY(shown.visible);
        QCOMPARE(shown.text("productLabel"), QStringLiteral("Quorvelle"));
        QVERIFY(shown.text("pathLabel").endsWith(QStringLiteral("/Wall")));
        QCOMPARE(links.aboutDialog().Filename(), app.exePath());
    }
};

// Makes the QApplication that the widgets need and runs the private slots as tests. The moc file
// is included below because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(tst_About)
#include "tst_About.moc"
