/*
 * Puts one kind of file system entry at a time at a path and checks what the FileAccess functions
 * and the picture and version readers make of it. The data rows name a setup or a reader as a
 * string, and the test body turns that string into the entry or the call. Test cases work in
 * numbered folders of their own, so nothing one leaves behind can change the answer of another.
 * Where a FIFO is involved, the trap outlives the calls under test and is asked last whether it
 * was opened, because a refusal alone does not show that the open was avoided.
 */
#include "FifoTrap.h"
#include "JpegTestFiles.h"
#include "RawFileNames.h"
#include "TestFiles.h"
#include "formats/VersionInfo.h"
#include "imaging/Bitmap.h"
#include "imaging/BmpReader.h"
#include "imaging/BmpWriter.h"
#include "imaging/JpegDecoder.h"
#include "platform/FileAccess.h"
#include "platform/LosslessUtf8.h"
#include "platform/Paths.h"

#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

// Only regular files are read, and nothing else is even opened: a FIFO named like a picture must never hang the
// program. Names whose bytes are not UTF-8 are found under their own bytes.
class tst_FileAccess : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    int m_count = 0;

    // A fresh folder for one case.
    QString freshFolder()
    {
        // The counter goes up before it is used, so the folders are named 1, 2, 3 and so on. They
        // all lie inside m_dir, which deletes them with everything in them when the test object
        // goes.
        const QString folder = m_dir.filePath(QString::number(++m_count));
        QDir().mkpath(folder);
        return folder;
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    void whatIsAtAPath_data()
    {
        // The three flags are independent answers. A folder is neither regular nor missing and
        // still has a Stat result, while a FIFO or a device gives false three times. Links are
        // judged by what they lead to, so a dangling link counts as missing although the link
        // itself exists.
        QTest::addColumn<QString>("setup");
        QTest::addColumn<bool>("regular");
        QTest::addColumn<bool>("missing");
        QTest::addColumn<bool>("described"); // Stat gives size and time
        QTest::addRow("regular file") << "file" << true << false << true;
        QTest::addRow("empty regular file") << "empty" << true << false << true;
        QTest::addRow("link to a regular file") << "link to file" << true << false << true;
        QTest::addRow("nothing") << "nothing" << false << true << false;
        QTest::addRow("link to nothing") << "dangling link" << false << true << false;
        QTest::addRow("below a regular file") << "below file" << false << true << false;
        QTest::addRow("folder") << "folder" << false << false << true;
        QTest::addRow("FIFO") << "fifo" << false << false << false;
        QTest::addRow("link to a FIFO") << "link to fifo" << false << false << false;
        QTest::addRow("link to a character device") << "link to device" << false << false << false;
    }
    void whatIsAtAPath()
    {
        QFETCH(QString, setup);
        QFETCH(bool, regular);
        QFETCH(bool, missing);
        QFETCH(bool, described);
        const QString folder = freshFolder();
        const QString file = folder + QStringLiteral("/file.jpg");
        const QByteArray content = "picture bytes";
        QVERIFY(writeTestFile(file, content));
        QString path = folder + QStringLiteral("/x.jpg");
        // Only the two FIFO setups fill this pointer. It is declared outside the branches so that
        // the trap is still there for the WasOpened question after the last call.
        std::unique_ptr<FifoTrap> trap;
        if (setup == QLatin1String("file")) {
            path = file;
        } else if (setup == QLatin1String("empty")) {
            QVERIFY(writeTestFile(path, QByteArray()));
        } else if (setup == QLatin1String("link to file")) {
            QVERIFY(QFile::link(file, path));
        } else if (setup == QLatin1String("dangling link")) {
            QVERIFY(QFile::link(folder + QStringLiteral("/gone.jpg"), path));
        } else if (setup == QLatin1String("below file")) {
            // Here a regular file stands where the path needs a folder. The system reports that
            // differently from a plain absent name, and IsMissing has to treat both as missing.
            path = file + QStringLiteral("/x.jpg");
        } else if (setup == QLatin1String("folder")) {
            QVERIFY(QDir().mkpath(path));
        } else if (setup == QLatin1String("fifo")) {
            trap = std::make_unique<FifoTrap>(path);
        } else if (setup == QLatin1String("link to fifo")) {
            trap = std::make_unique<FifoTrap>(path, FifoTrap::Reach::ThroughLink);
        } else if (setup == QLatin1String("link to device")) {
            QVERIFY(QFile::link(QStringLiteral("/dev/null"), path));
        }
        if (trap)
            QVERIFY(trap->IsMade());

        QFile opened;
        QCOMPARE(FileAccess::OpenRegular(path, opened), regular);
        QCOMPARE(opened.isOpen(), regular);
        // The link row must read the content of its target, so it expects the same bytes as the
        // file itself. Only the empty row expects nothing, which shows that an empty file is
        // opened and not refused.
        if (regular)
            QCOMPARE(opened.readAll(), path == file ? content : setup == QLatin1String("empty") ? "" : content);
        // A stream that is returned belongs to the caller, so it is closed here. A null result is
        // the refusal.
        std::FILE* stream = FileAccess::OpenRegularStream(path);
        QCOMPARE(stream != nullptr, regular);
        if (stream)
            std::fclose(stream);
        QCOMPARE(FileAccess::IsRegularFile(path), regular);
        QCOMPARE(Paths::FileExists(path), regular);
        QCOMPARE(FileAccess::IsMissing(path), missing);
        const std::optional<FileAccess::Info> info = FileAccess::Stat(path);
        QCOMPARE(info.has_value(), described);
        if (info && regular)
            QCOMPARE(info->size, setup == QLatin1String("empty") ? 0 : content.size());
        if (trap)
            QVERIFY2(!trap->WasOpened(), "the FIFO was opened");
    }

    // The same QFile is handed in again while still open. The second open has to replace the first
    // file, and a failed open has to leave the object closed, so a caller cannot go on reading the
    // earlier file by mistake.
    void openingClosesTheFileHeldBefore()
    {
        const QString folder = freshFolder();
        QVERIFY(writeTestFile(folder + QStringLiteral("/a"), "first"));
        QVERIFY(writeTestFile(folder + QStringLiteral("/b"), "second"));
        QFile file;
        QVERIFY(FileAccess::OpenRegular(folder + QStringLiteral("/a"), file));
        QVERIFY(FileAccess::OpenRegular(folder + QStringLiteral("/b"), file));
        QCOMPARE(file.readAll(), QByteArray("second"));
        QVERIFY(!FileAccess::OpenRegular(folder + QStringLiteral("/missing"), file));
        QVERIFY(!file.isOpen());
    }

    void namesThatAreNotUtf8()
    {
        // "café.jpg" saved under a Windows code page: é is the single byte E9.
        const QByteArray folder = QFile::encodeName(freshFolder());
        // A hex escape runs on for as long as hex digits follow. Both names go on with a dot or a
        // t after the escape, which ends it; a letter from a to f in that place would become part
        // of the number.
        const QByteArray name = folder + "/caf\xE9.jpg";
        const QByteArray bmpName = folder + "/\xC9t\xE9.bmp";
        // The guard is set up before the first file is written and runs on leaving the function,
        // also when a failed QVERIFY returns early. It removes the files by their raw bytes.
        const auto cleanup = qScopeGuard([&] {
            RawFileNames::Remove(name);
            RawFileNames::Remove(bmpName);
        });
        const QByteArray jpeg = JpegTestFiles::SyntheticJpeg(32, 24);
        QVERIFY(RawFileNames::Write(name, jpeg));
        // The decoded string has to carry the odd byte in a form that leads back to the same file
        // name, or none of the calls below would find the file.
        const QString path = LosslessUtf8::Decode(name);

        QVERIFY(FileAccess::IsRegularFile(path));
        QVERIFY(!FileAccess::IsMissing(path));
        QCOMPARE(FileAccess::Stat(path)->size, jpeg.size());
        QFile file;
        QVERIFY(FileAccess::OpenRegular(path, file));
        QCOMPARE(file.readAll(), jpeg);
        QSize size;
        QVERIFY(JpegDecoder::ReadHeader(path, &size));
        QCOMPARE(size, QSize(32, 24));
        QImage image;
        QCOMPARE(JpegDecoder::DecodeFull(path, &image), JpegDecoder::Status::Ok);

        // The same with the é written as UTF-8 is another name, and no file.
        QVERIFY(!FileAccess::IsRegularFile(QString::fromUtf8(folder) + QStringLiteral("/caf\u00E9.jpg")));

        QImage pixels(5, 4, QImage::Format_RGB32);
        pixels.fill(Qt::red);
        QVERIFY(RawFileNames::Write(bmpName, BmpWriter::Encode32(pixels)));
        Bitmap bitmap;
        QVERIFY(BmpReader::LoadFromFile(LosslessUtf8::Decode(bmpName), bitmap));
        QCOMPARE(bitmap.Width(), 5);
    }

    void readersNeverOpenAFifo_data()
    {
        QTest::addColumn<QString>("reader");
        QTest::addColumn<QString>("name");
        // The reader string serves both as row name and as the key the test body compares with, so
        // a new reader needs an entry here and a branch there.
        for (const char* reader : {"BmpReader::LoadFromFile", "BmpReader::ReadHeader"})
            QTest::addRow("%s", reader) << reader << "trap.bmp";
        for (const char* reader : {"JpegDecoder::ReadHeader", "JpegDecoder::DecodeFull", "JpegDecoder::DecodeScaled",
                                   "JpegDecoder::DecodeSampled"})
            QTest::addRow("%s", reader) << reader << "trap.jpg";
        for (const char* reader : {"VersionInfo::FileVersionData", "VersionInfo::FileIcon"})
            QTest::addRow("%s", reader) << reader << "trap";
    }
    void readersNeverOpenAFifo()
    {
        QFETCH(QString, reader);
        QFETCH(QString, name);
        FifoTrap trap(freshFolder() + QLatin1Char('/') + name);
        QVERIFY(trap.IsMade());
        const QString& path = trap.Path();
        // Starts as true so that a branch which forgot to store its result would fail the final
        // check.
        bool read = true;
        if (reader == QLatin1String("BmpReader::LoadFromFile")) {
            Bitmap bitmap;
            read = BmpReader::LoadFromFile(path, bitmap);
        } else if (reader == QLatin1String("BmpReader::ReadHeader")) {
            int width = 0;
            int height = 0;
            read = BmpReader::ReadHeader(path, width, height);
        } else if (reader == QLatin1String("JpegDecoder::ReadHeader")) {
            read = JpegDecoder::ReadHeader(path, nullptr);
        } else if (reader == QLatin1String("JpegDecoder::DecodeFull")) {
            QImage image;
            read = JpegDecoder::DecodeFull(path, &image) == JpegDecoder::Status::Ok;
        } else if (reader == QLatin1String("JpegDecoder::DecodeScaled")) {
            QImage image;
            read = JpegDecoder::DecodeScaled(path, 8, 8, &image) == JpegDecoder::Status::Ok;
        } else if (reader == QLatin1String("JpegDecoder::DecodeSampled")) {
            QImage target(1, 1, QImage::Format_RGB32);
            // One column and one row match the 1 x 1 rectangle, so the arguments agree with each
            // other and give no reason of their own for a refusal.
            read = JpegDecoder::DecodeSampled(path, target, target.rect(), {0}, {0}) == JpegDecoder::Status::Ok;
        } else if (reader == QLatin1String("VersionInfo::FileVersionData")) {
            read = !VersionInfo::FileVersionData(path).isEmpty();
        } else if (reader == QLatin1String("VersionInfo::FileIcon")) {
            read = !VersionInfo::FileIcon(path).isNull();
        } else {
            // A row without a matching branch fails here and cannot pass without having called any
            // reader.
            QFAIL("unknown reader");
        }
        QVERIFY(!read);
        QVERIFY2(!trap.WasOpened(), "the FIFO was opened");
    }
};

// The guiless main creates a QCoreApplication only, so the test runs without a display; QImage
// does not need one.
QTEST_GUILESS_MAIN(tst_FileAccess)
#include "tst_FileAccess.moc"
