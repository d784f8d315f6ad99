/*
 * Runs the JPEG decoder over pictures made in memory, from files and from byte arrays, and
 * compares its four ways of decoding: full, scaled, sampled for one target and sampled for
 * several. The full decode is first checked against the source picture and then serves as the
 * reference for sampled decodes, which must match it pixel for pixel. Further tests feed it
 * broken, cut and oversized input and check the status, the reported size and that outputs stay as
 * they were. The last group holds the limits on pixels, file size, memory and scans, mostly with
 * one case on either side of the limit.
 */
#include "imaging/JpegDecoder.h"
#include "imaging/NearestStretch.h"

#include "JpegTestFiles.h"
#include "PeakMemory.h"
#include "TestFiles.h"

#include <QDir>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include <cstdlib>

using JpegDecoder::Status;
using JpegTestFiles::Colors;
using JpegTestFiles::Options;
using JpegTestFiles::Sampling;

// Qt Test keeps the values of data columns in QVariants, so both types must be declared as
// metatypes before addColumn and QFETCH can use them.
Q_DECLARE_METATYPE(JpegTestFiles::Options)
Q_DECLARE_METATYPE(JpegDecoder::Status)

namespace {

// Sets four of the options and leaves the others at their defaults. Callers that want restart
// markers or arithmetic coding change the returned value afterwards.
Options Make(Sampling sampling, bool progressive = false, Colors colors = Colors::Rgb, int quality = 90)
{
    Options options;
    options.sampling = sampling;
    options.progressive = progressive;
    options.colors = colors;
    options.quality = quality;
    return options;
}

// The encoding kinds every decoding test runs over.
void AddKinds()
{
    // The data functions that call this add no columns themselves, so their tests fetch the single
    // column "options". A kind added here is run by both the header test and the full decode test.
    QTest::addColumn<Options>("options");
    QTest::newRow("4:4:4") << Make(Sampling::S444);
    QTest::newRow("4:2:2") << Make(Sampling::S422);
    QTest::newRow("4:2:0") << Make(Sampling::S420);
    QTest::newRow("4:4:0") << Make(Sampling::S440);
    QTest::newRow("progressive 4:2:0") << Make(Sampling::S420, true);
    QTest::newRow("progressive 4:4:4") << Make(Sampling::S444, true);
    QTest::newRow("grayscale") << Make(Sampling::S444, false, Colors::Grayscale);
    QTest::newRow("progressive grayscale") << Make(Sampling::S444, true, Colors::Grayscale);
    QTest::newRow("adobe cmyk") << Make(Sampling::S444, false, Colors::Cmyk);
    QTest::newRow("ycck 4:2:0") << Make(Sampling::S420, false, Colors::Ycck);
    QTest::newRow("plain cmyk") << Make(Sampling::S444, false, Colors::PlainCmyk);
    Options restarts = Make(Sampling::S420);
    restarts.restartRows = 1;
    QTest::newRow("4:2:0 with restarts") << restarts;
}

// Mean absolute difference per channel between two images of one size.
double MeanDifference(const QImage& a, const QImage& b)
{
    // The sum runs over three channels of all pixels and is divided by their number, so a 1 x 1
    // image that differs by 3 in red alone gives 3 / 3 = 1. The first image must not be empty,
    // since its area is the divisor, and the second must be at least as large.
    qint64 total = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            total += std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) + std::abs(qBlue(p) - qBlue(q));
        }
    }
    return double(total) / (3.0 * a.width() * a.height());
}

QImage Grayscale(const QImage& image)
{
    // The way back to RGB32 gives three equal channels per pixel, so the result can be compared
    // with decoder output by the same pixel loop.
    QImage gray = image.convertToFormat(QImage::Format_Grayscale8).convertToFormat(QImage::Format_RGB32);
    return gray;
}

// The reference: a full decode sampled pixel by pixel, clipped to the target.
void SampleReference(const QImage& full, QImage& target, const QRect& rect, const QVector<int>& columns,
                     const QVector<int>& rows)
{
    // The lists hold one source position for each column and row of the rectangle, not of the
    // target. Parts outside the target still use up their entries: with a rectangle starting at x
    // = -30, target column 0 takes columns[30].
    for (int j = 0; j < rect.height(); ++j) {
        for (int i = 0; i < rect.width(); ++i) {
            const QPoint at(rect.x() + i, rect.y() + j);
            if (target.rect().contains(at)) {
                target.setPixel(at, full.pixel(columns[i], rows[j]));
            }
        }
    }
}

// Nearest-neighbour positions: count positions spread over a source span of length span from first.
QVector<int> Spread(int count, int first, int span)
{
    // Rounds down, so the results stay from first up to first + span - 1 and do not decrease,
    // which the decoder demands of rows. Spread(50, 150, 30) ends at 150 + 49 * 30 / 50 = 179.
    // With more positions than source pixels, values repeat: Spread(160, 37, 61) starts 37, 37,
    // 37, 38. The product is formed in 64 bits so that large sizes cannot overflow it.
    QVector<int> result;
    for (int i = 0; i < count; ++i) {
        result.append(first + int(qint64(i) * span / count));
    }
    return result;
}

// Targets are filled with this colour before a decode, so a pixel that should have been left alone
// shows up when it was written. It is fully opaque, which makes the same value fit formats with
// and without alpha.
const QRgb Marker = qRgb(1, 2, 3);

} // namespace

class tst_JpegDecoder : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;

    // Gives an empty path when writing fails, which the caller's next decode then reports as a
    // failure. Data rows of one test reuse the same name, so a stored file holds its content only
    // until the next call with that name.
    QString Store(const QString& name, const QByteArray& data)
    {
        const QString path = m_dir.filePath(name);
        if (!writeTestFile(path, data)) {
            return {};
        }
        return path;
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    void readHeader_data() { AddKinds(); }
    // Neither 333 nor 251 is a multiple of 8 or 16, so the coded blocks reach past the picture on
    // the right and at the bottom. The header must give the picture's size and not the padded one.
    // The last call shows that the size pointer may be null.
    void readHeader()
    {
        QFETCH(Options, options);
        const QByteArray data = JpegTestFiles::SyntheticJpeg(333, 251, options);
        QVERIFY(!data.isEmpty());
        const QString path = Store(QStringLiteral("header.jpg"), data);
        QSize fromFile;
        QSize fromMemory;
        QVERIFY(JpegDecoder::ReadHeader(path, &fromFile));
        QVERIFY(JpegDecoder::ReadHeader(data, &fromMemory));
        QCOMPARE(fromFile, QSize(333, 251));
        QCOMPARE(fromMemory, QSize(333, 251));
        QVERIFY(JpegDecoder::ReadHeader(path, nullptr));
    }

    void headerFailures_data()
    {
        QTest::addColumn<QByteArray>("data");
        const QByteArray valid = JpegTestFiles::SyntheticJpeg(64, 48);
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("text") << QByteArray("This is not a picture.\n");
        // The length is passed because the data contains zero bytes; without it the array would
        // end at the first of them.
        QTest::newRow("bmp signature") << QByteArray("BM\x36\x00\x00\x00\x00\x00\x00\x00\x36\x00\x00\x00", 14);
        QTest::newRow("start marker only") << QByteArray("\xFF\xD8", 2);
        QTest::newRow("start then garbage") << QByteArray("\xFF\xD8", 2) + QByteArray(300, '\x5A');
        QTest::newRow("cut inside the tables") << valid.left(60);
        // Searches backwards from the start of the scan data, which finds the marker that opens
        // this scan. The cut therefore keeps the tables and the frame size but no scan, and that
        // has to count as a header failure too.
        const qsizetype scanMarker = valid.lastIndexOf(QByteArray("\xFF\xDA", 2), JpegTestFiles::ScanDataOffset(valid));
        QTest::newRow("cut before the scan") << valid.left(scanMarker);
        QByteArray noWidth = valid;
        JpegTestFiles::SetFrameSize(noWidth, 0, 48);
        QTest::newRow("frame width 0") << noWidth;
        QByteArray noHeight = valid;
        JpegTestFiles::SetFrameSize(noHeight, 64, 0);
        QTest::newRow("frame height 0") << noHeight;
    }
    void headerFailures()
    {
        // Each entry point is called with the path and with the bytes, and all of them have to
        // agree. HeaderFailed is the status that leaves the size alone as well as the image, since
        // there is no valid size to report.
        QFETCH(QByteArray, data);
        const QString path = Store(QStringLiteral("bad.jpg"), data);
        const QSize untouched(7, 7);
        QSize size = untouched;
        QImage image(5, 5, QImage::Format_RGB32);
        image.fill(Marker);
        const QImage before = image;

        QVERIFY(!JpegDecoder::ReadHeader(path, &size));
        QVERIFY(!JpegDecoder::ReadHeader(data, &size));
        QCOMPARE(JpegDecoder::DecodeFull(path, &image, &size), Status::HeaderFailed);
        QCOMPARE(JpegDecoder::DecodeFull(data, &image, &size), Status::HeaderFailed);
        QCOMPARE(JpegDecoder::DecodeScaled(path, 10, 10, &image, &size), Status::HeaderFailed);
        QCOMPARE(JpegDecoder::DecodeScaled(data, 10, 10, &image, &size), Status::HeaderFailed);
        QCOMPARE(JpegDecoder::DecodeSampled(path, image, QRect(0, 0, 1, 1), {0}, {0}, &size), Status::HeaderFailed);
        QCOMPARE(JpegDecoder::DecodeSampled(data, image, QRect(0, 0, 1, 1), {0}, {0}, &size), Status::HeaderFailed);
        QCOMPARE(size, untouched);
        QCOMPARE(image, before);
    }

    // A missing file and a folder named like a picture end as HeaderFailed, the same status as
    // unreadable content. Callers get no separate status for a file that could not be opened.
    void unreadableFiles()
    {
        QSize size(7, 7);
        QImage image;
        const QString missing = m_dir.filePath(QStringLiteral("missing.jpg"));
        QVERIFY(!JpegDecoder::ReadHeader(missing, &size));
        QCOMPARE(JpegDecoder::DecodeFull(missing, &image, &size), Status::HeaderFailed);
        const QString folder = m_dir.filePath(QStringLiteral("folder.jpg"));
        QVERIFY(QDir().mkpath(folder));
        QVERIFY(!JpegDecoder::ReadHeader(folder, &size));
        QCOMPARE(JpegDecoder::DecodeFull(folder, &image, &size), Status::HeaderFailed);
        QCOMPARE(size, QSize(7, 7));
        QVERIFY(image.isNull());
    }

    void decodeFull_data() { AddKinds(); }
    void decodeFull()
    {
        // The file and memory paths must give identical pixels, while the comparison with the
        // source allows for the loss of JPEG coding. The limit of 6 levels is a mean over all
        // channels, so single pixels may differ by more.
        QFETCH(Options, options);
        const QImage source = JpegTestFiles::SyntheticPhoto(333, 251);
        const QByteArray data = JpegTestFiles::Encode(source, options);
        const QString path = Store(QStringLiteral("full.jpg"), data);

        QImage image;
        QSize size;
        QCOMPARE(JpegDecoder::DecodeFull(path, &image, &size), Status::Ok);
        QCOMPARE(size, QSize(333, 251));
        QCOMPARE(image.size(), QSize(333, 251));
        QCOMPARE(image.format(), QImage::Format_RGB32);

        QImage fromMemory;
        QCOMPARE(JpegDecoder::DecodeFull(data, &fromMemory), Status::Ok);
        QCOMPARE(fromMemory, image);

        if (options.colors == Colors::Grayscale) {
            // A sparse grid is enough here: a decoder that left colour in a grayscale picture
            // would show it nearly everywhere. The mean difference after it covers all pixels.
            for (int y = 0; y < image.height(); y += 7) {
                for (int x = 0; x < image.width(); x += 5) {
                    const QRgb p = image.pixel(x, y);
                    QVERIFY(qRed(p) == qGreen(p) && qGreen(p) == qBlue(p));
                }
            }
            QVERIFY2(MeanDifference(image, Grayscale(source)) < 6.0, "grayscale far from the source");
        } else {
            // Colours come back close to the source: a swapped channel, a missed CMYK inversion or a
            // shifted row would be far off.
            const double difference = MeanDifference(image, source);
            QVERIFY2(difference < 6.0, qPrintable(QString::number(difference)));
        }
    }

    void truncated_data()
    {
        // The flag picks one of two cut points: directly at the start of the scan data, so that no
        // picture data is left, or halfway through it.
        QTest::addColumn<Options>("options");
        QTest::addColumn<bool>("afterHeader"); // otherwise in the middle of the data
        QTest::newRow("baseline cut after header") << Make(Sampling::S420) << true;
        QTest::newRow("baseline cut in the middle") << Make(Sampling::S420) << false;
        QTest::newRow("progressive cut after header") << Make(Sampling::S420, true) << true;
        QTest::newRow("progressive cut in the middle") << Make(Sampling::S420, true) << false;
        QTest::newRow("grayscale cut in the middle") << Make(Sampling::S444, false, Colors::Grayscale) << false;
    }
    void truncated()
    {
        // Data that ends early is a warning: the decode succeeds and the missing part is filled by the
        // decoder.
        QFETCH(Options, options);
        QFETCH(bool, afterHeader);
        const QByteArray whole = JpegTestFiles::SyntheticJpeg(200, 160, options);
        const qsizetype scan = JpegTestFiles::ScanDataOffset(whole);
        QVERIFY(scan > 0);
        // With scan data starting at byte 600 of a 5000 byte file, the middle cut keeps 600 + 4400
        // / 2 = 2800 bytes. Counting from the scan start makes sure that the header stays whole.
        const QByteArray cut = whole.left(afterHeader ? scan : scan + (whole.size() - scan) / 2);
        const QString path = Store(QStringLiteral("cut.jpg"), cut);

        QImage image;
        QSize size;
        QCOMPARE(JpegDecoder::DecodeFull(path, &image, &size), Status::Ok);
        QCOMPARE(size, QSize(200, 160));
        QCOMPARE(image.size(), QSize(200, 160));

        QImage complete;
        QCOMPARE(JpegDecoder::DecodeFull(whole, &complete), Status::Ok);
        // Sequential data runs from top to bottom, so half of it holds the upper rows complete.
        // Progressive data passes over the whole picture several times, so a cut there leaves no
        // rows that are certain to be final, and this check would not hold.
        if (!afterHeader && !options.progressive) {
            // What was in the file decodes as before: the first rows are intact, the last are not.
            QCOMPARE(image.copy(0, 0, 200, 16), complete.copy(0, 0, 200, 16));
            QVERIFY(image.copy(0, 144, 200, 16) != complete.copy(0, 144, 200, 16));
        }

        // The sampled path tolerates the same warnings and fills the same way.
        QImage target(50, 40, QImage::Format_RGB32);
        const QVector<int> columns = Spread(50, 0, 200);
        const QVector<int> rows = Spread(40, 0, 160);
        QCOMPARE(JpegDecoder::DecodeSampled(path, target, target.rect(), columns, rows), Status::Ok);
        QImage expected(50, 40, QImage::Format_RGB32);
        // The reference is the decode of the cut file, not the complete picture. That way the
        // filled part is compared too.
        SampleReference(image, expected, expected.rect(), columns, rows);
        QCOMPARE(target, expected);

        QImage scaled;
        // 50 x 40 is exactly 2/8 of 200 x 160, so the scaled decode has no reason to return
        // anything larger.
        QCOMPARE(JpegDecoder::DecodeScaled(path, 50, 40, &scaled), Status::Ok);
        QCOMPARE(scaled.size(), QSize(50, 40));
    }

    void badProgression()
    {
        // A later scan of a progressive file with an impossible spectral band is a decoder error: the header
        // was read, so the size is reported, and the decode fails.
        QByteArray data = JpegTestFiles::SyntheticJpeg(120, 90, Make(Sampling::S420, true));
        const qsizetype firstScan = JpegTestFiles::ScanDataOffset(data);
        // The search starts inside the first scan's data. There an FF byte is followed by 00 or a
        // restart marker, so the coded data itself cannot be taken for the start of another scan.
        const qsizetype secondScan = data.indexOf(QByteArray("\xFF\xDA", 2), firstScan);
        QVERIFY(secondScan > 0);
        // SOS: marker, length (2), component count n, n * 2 bytes, then Ss, Se, AhAl.
        const int components = static_cast<unsigned char>(data.at(secondScan + 4));
        // The component count is the fifth byte of the segment. With one component, Ss is at 5 + 2
        // * 1 = 7 bytes from the marker; with three it is at 11.
        const qsizetype ss = secondScan + 5 + 2 * components;
        data[ss] = char(40);
        data[ss + 1] = char(2); // Ss > Se
        const QString path = Store(QStringLiteral("badscan.jpg"), data);

        QImage image;
        QSize size;
        // Reading the header stops at the first scan and so does not notice the damage in the
        // second. The size is cleared after this call so that the next comparison proves the
        // failed decode reported it itself.
        QVERIFY(JpegDecoder::ReadHeader(path, &size));
        size = QSize();
        QCOMPARE(JpegDecoder::DecodeFull(path, &image, &size), Status::DataFailed);
        QCOMPARE(size, QSize(120, 90));
        QVERIFY(image.isNull());
        size = QSize();
        QCOMPARE(JpegDecoder::DecodeScaled(data, 10, 10, &image, &size), Status::DataFailed);
        QCOMPARE(size, QSize(120, 90));
        // Only the status is checked for the sampled decode. It writes into the caller's image,
        // and a failure in the data says nothing about rows already written.
        QImage target(12, 9, QImage::Format_RGB32);
        QCOMPARE(JpegDecoder::DecodeSampled(data, target, target.rect(), Spread(12, 0, 120), Spread(9, 0, 90)),
                 Status::DataFailed);
    }

    void damagedData_data()
    {
        QTest::addColumn<Options>("options");
        QTest::newRow("baseline 4:2:0") << Make(Sampling::S420);
        QTest::newRow("progressive 4:2:0") << Make(Sampling::S420, true);
        QTest::newRow("ycck") << Make(Sampling::S420, false, Colors::Ycck);
    }
    void damagedData()
    {
        // Garbage anywhere in the file is either stepped over (a warning) or a failure, never a crash. Any
        // decode that succeeds still has the header's size.
        QFETCH(Options, options);
        const QByteArray whole = JpegTestFiles::SyntheticJpeg(96, 64, options);
        // The seed is fixed, so the same damage is made on each run and a failing round can be
        // repeated.
        QRandomGenerator random(20240611);
        for (int round = 0; round < 150; ++round) {
            QByteArray data = whole;
            const int hits = 1 + int(random.bounded(8));
            for (int h = 0; h < hits; ++h) {
                // Any byte may be hit, those of the header included, and the same one more than
                // once. This is why all four statuses are accepted for the full decode below.
                data[qsizetype(random.bounded(quint32(data.size())))] = char(random.bounded(256));
            }
            QImage image;
            QSize size;
            const Status full = JpegDecoder::DecodeFull(data, &image, &size);
            QVERIFY(full == Status::Ok || full == Status::DataFailed || full == Status::HeaderFailed ||
                    full == Status::TooLarge);
            if (full == Status::Ok) {
                QCOMPARE(image.size(), size);
            }
            // Both statuses mean that the header was read, so the size is valid and can be used to
            // build the source positions. After HeaderFailed it would still be empty.
            if (full == Status::Ok || full == Status::DataFailed) {
                QImage target(40, 30, QImage::Format_RGB32);
                const QVector<int> columns = Spread(40, 0, size.width());
                const QVector<int> rows = Spread(30, 0, size.height());
                const Status sampled = JpegDecoder::DecodeSampled(data, target, target.rect(), columns, rows);
                QVERIFY(sampled == Status::Ok || sampled == Status::DataFailed);
                // The two decodes may end differently on damaged data, because the sampled one
                // need not process the same rows and columns. Pixels are compared only when both
                // report success.
                if (full == Status::Ok && sampled == Status::Ok) {
                    QImage expected(40, 30, QImage::Format_RGB32);
                    SampleReference(image, expected, expected.rect(), columns, rows);
                    QCOMPARE(target, expected);
                }
            }
        }
    }

    void sampledMatchesFull_data()
    {
        QTest::addColumn<Options>("options");
        QTest::addColumn<int>("mapping");
        struct Kind
        {
            const char* name;
            Options options;
        };
        Options restarts = Make(Sampling::S420);
        restarts.restartRows = 1;
        const Kind kinds[] = {
            {"4:4:4", Make(Sampling::S444)},
            {"4:2:2", Make(Sampling::S422)},
            {"4:2:0", Make(Sampling::S420)},
            {"4:4:0", Make(Sampling::S440)},
            {"progressive 4:2:0", Make(Sampling::S420, true)},
            {"progressive 4:2:2", Make(Sampling::S422, true)},
            {"grayscale", Make(Sampling::S444, false, Colors::Grayscale)},
            {"ycck 4:2:0", Make(Sampling::S420, false, Colors::Ycck)},
            {"4:2:0 restarts", restarts},
        };
        // The position in this list is the mapping number that the test's switch uses, and the
        // loop bound must match its length. Nine kinds with five mappings make 45 rows.
        const char* mappings[] = {"shrink", "enlarge", "clipped", "narrow band", "scattered"};
        for (const Kind& kind : kinds) {
            for (int m = 0; m < 5; ++m) {
                QTest::addRow("%s, %s", kind.name, mappings[m]) << kind.options << m;
            }
        }
    }
    void sampledMatchesFull()
    {
        QFETCH(Options, options);
        QFETCH(int, mapping);
        const int width = 333;
        const int height = 251;
        const QByteArray data = JpegTestFiles::SyntheticJpeg(width, height, options);
        const QString path = Store(QStringLiteral("sampled.jpg"), data);
        QImage full;
        QCOMPARE(JpegDecoder::DecodeFull(data, &full), Status::Ok);

        QImage target(160, 120, QImage::Format_RGB32);
        QRect rect;
        QVector<int> columns;
        QVector<int> rows;
        switch (mapping) {
        case 0: // the whole picture shrunk into part of the target
            rect = QRect(10, 5, 120, 90);
            columns = Spread(120, 0, width);
            rows = Spread(90, 0, height);
            break;
        case 1: // a corner enlarged: every source row and column repeats
            rect = QRect(0, 0, 160, 120);
            columns = Spread(160, 37, 61);
            rows = Spread(120, 19, 45);
            break;
        case 2: // larger than the target on every side: only the part inside is written
            // The target is 160 x 120, so only columns 30 to 189 and rows 20 to 139 of the
            // rectangle fall inside. The lists still cover the whole rectangle, and the decoder
            // has to skip the entries in front.
            rect = QRect(-30, -20, 220, 170);
            columns = Spread(220, 0, width);
            rows = Spread(170, 0, height);
            break;
        case 3: // a narrow band of columns in the middle, so the decoded width is cropped
            rect = QRect(40, 0, 50, 120);
            columns = Spread(50, 150, 30);
            rows = Spread(120, 0, height);
            break;
        default: { // irregular rows with long skips and repeats, irregular columns
            // The random positions give no regular step that a decoder could profit from. The seed
            // is fixed, so the picture is the same on each run.
            rect = QRect(3, 2, 150, 110);
            QRandomGenerator random(7);
            for (int i = 0; i < 150; ++i) {
                columns.append(int(random.bounded(width)));
            }
            for (int j = 0; j < 110; ++j) {
                rows.append(int(random.bounded(height)));
            }
            // Rows must not go back, since a JPEG is decoded from top to bottom. Columns are left
            // unsorted because they are picked from a row that is already decoded.
            std::sort(rows.begin(), rows.end());
            break;
        }
        }

        // Expected and actual image start from the same fill, so the comparison also covers the
        // pixels outside the rectangle, which must keep the marker colour.
        target.fill(Marker);
        QImage expected = target;
        SampleReference(full, expected, rect, columns, rows);
        QSize size;
        QCOMPARE(JpegDecoder::DecodeSampled(path, target, rect, columns, rows, &size), Status::Ok);
        QCOMPARE(size, QSize(width, height));
        QCOMPARE(target, expected);

        // The decoder accepts this 32-bit format with alpha too. The conversion back compares
        // colours only, and it leaves them unchanged because they are opaque.
        QImage fromMemory(160, 120, QImage::Format_ARGB32_Premultiplied);
        fromMemory.fill(Marker);
        QCOMPARE(JpegDecoder::DecodeSampled(data, fromMemory, rect, columns, rows), Status::Ok);
        QCOMPARE(fromMemory.convertToFormat(QImage::Format_RGB32), expected);
    }

    void sampledEverySkipLength_data()
    {
        QTest::addColumn<Options>("options");
        QTest::newRow("4:2:0") << Make(Sampling::S420);
        QTest::newRow("4:4:0") << Make(Sampling::S440);
        QTest::newRow("progressive 4:2:0") << Make(Sampling::S420, true);
    }
    void sampledEverySkipLength()
    {
        // One sampled row after a skip of every length from 0 to 40, starting at every offset within a
        // block row: the rows read after a skip equal those of a full decode.
        QFETCH(Options, options);
        // The highest row asked for is 15 + 1 + 40 = 56, well inside the 100 rows of the picture,
        // so no combination runs past its end.
        const QByteArray data = JpegTestFiles::SyntheticJpeg(48, 100, options);
        QImage full;
        QCOMPARE(JpegDecoder::DecodeFull(data, &full), Status::Ok);
        const QVector<int> columns = Spread(48, 0, 48);
        for (int start = 0; start < 16; ++start) {
            for (int skip = 0; skip <= 40; ++skip) {
                // Start 3 with skip 5 asks for rows 3 and 9 and leaves 4 to 8 unused between them.
                // Sixteen starts cover the height of a coding unit with vertically halved chroma,
                // so a skip is tried from each position in it.
                const QVector<int> rows{start, start + 1 + skip};
                QImage target(48, 2, QImage::Format_RGB32);
                QCOMPARE(JpegDecoder::DecodeSampled(data, target, target.rect(), columns, rows), Status::Ok);
                QImage expected(48, 2, QImage::Format_RGB32);
                SampleReference(full, expected, expected.rect(), columns, rows);
                QVERIFY2(target == expected, qPrintable(QStringLiteral("start %1 skip %2").arg(start).arg(skip)));
            }
        }
    }

    void sampledEachMatchesAlone_data()
    {
        QTest::addColumn<Options>("options");
        QTest::newRow("4:2:0") << Make(Sampling::S420);
        QTest::newRow("4:4:0") << Make(Sampling::S440);
        QTest::newRow("progressive 4:2:0") << Make(Sampling::S420, true);
        QTest::newRow("adobe cmyk") << Make(Sampling::S444, false, Colors::Cmyk);
    }
    void sampledEachMatchesAlone()
    {
        // Targets sampled together get what each gets alone: a shrink, an enlarged corner (rows repeating), a
        // clipped one, a narrow band at the right edge (the decoded width must cover it and the corner), one whose
        // rectangle lies beside its image, and two sampling the same rows.
        QFETCH(Options, options);
        const int width = 333;
        const int height = 251;
        const QByteArray data = JpegTestFiles::SyntheticJpeg(width, height, options);
        const QString path = Store(QStringLiteral("each.jpg"), data);
        QImage full;
        QCOMPARE(JpegDecoder::DecodeFull(data, &full), Status::Ok);
        // Holds what DecodeSampledEach needs for one target, together with the size of its image.
        // The images are created anew for each run, once alone and then per group.
        struct Case
        {
            QSize image;
            QRect rect;
            QVector<int> columns;
            QVector<int> rows;
        };
        const QList<Case> cases{
            {QSize(160, 120), QRect(10, 5, 120, 90), Spread(120, 0, width), Spread(90, 0, height)},
            {QSize(90, 70), QRect(0, 0, 90, 70), Spread(90, 37, 61), Spread(70, 19, 45)},
            {QSize(100, 80), QRect(-30, -20, 160, 120), Spread(160, 0, width), Spread(120, 0, height)},
            {QSize(20, 200), QRect(0, 0, 20, 200), Spread(20, 310, 23), Spread(200, 30, 200)},
            {QSize(10, 10), QRect(50, 0, 4, 4), Spread(4, 0, 4), Spread(4, 0, 4)},
            {QSize(160, 120), QRect(10, 5, 120, 90), Spread(120, 100, 50), Spread(90, 0, height)},
        };
        // Results of the single decodes, in the order of the cases. Each is checked against the
        // full decode first, so that the joint decodes below are compared with something known to
        // be right.
        QList<QImage> alone;
        for (const Case& c : cases) {
            QImage image(c.image, QImage::Format_RGB32);
            image.fill(Marker);
            QImage expected = image;
            SampleReference(full, expected, c.rect, c.columns, c.rows);
            QCOMPARE(JpegDecoder::DecodeSampled(data, image, c.rect, c.columns, c.rows), Status::Ok);
            QCOMPARE(image, expected);
            alone.append(image);
        }
        // All of them, then only the corner and the right band (the decoded width must join two narrow bands),
        // in either order.
        const QList<QList<int>> groups{{0, 1, 2, 3, 4, 5}, {1, 3}, {3, 1}};
        QList<QImage> together;
        QList<JpegDecoder::SampledTarget> targets;
        for (const QList<int>& group : groups) {
            together.clear();
            targets.clear();
            for (int i : group) {
                together.append(QImage(cases[i].image, QImage::Format_RGB32));
                together.last().fill(Marker);
            }
            // Targets hold pointers into the list of images, so the list is filled completely
            // before the first address is taken. Appending an image later could move the others
            // and leave those pointers dangling.
            for (qsizetype k = 0; k < group.size(); ++k) {
                const Case& c = cases[group[k]];
                targets.append({&together[k], c.rect, c.columns, c.rows});
            }
            QSize size;
            QCOMPARE(JpegDecoder::DecodeSampledEach(path, targets, &size), Status::Ok);
            QCOMPARE(size, QSize(width, height));
            for (qsizetype k = 0; k < group.size(); ++k)
                QVERIFY2(together[k] == alone[group[k]], qPrintable(QStringLiteral("target %1").arg(group[k])));
        }
        QSize size;

        // One target whose arguments disagree refuses the whole decode, touching none.
        for (QImage& image : together)
            image.fill(Marker);
        const QList<QImage> before = together;
        // First the count is wrong, with one row less than the rectangle is high. Then the count
        // is right again, but the new entry is 251 while the last row of the picture is 250. The
        // error sits in one target only, the others stay valid.
        targets[0].sourceRows.removeLast();
        QCOMPARE(JpegDecoder::DecodeSampledEach(data, targets, &size), Status::InvalidArguments);
        targets[0].sourceRows.append(height);
        QCOMPARE(JpegDecoder::DecodeSampledEach(data, targets, &size), Status::InvalidArguments);
        QCOMPARE(together, before);
        // An empty list is no error: there is nothing to write, and the call reports success.
        QCOMPARE(JpegDecoder::DecodeSampledEach(data, {}, &size), Status::Ok);
    }

    void rewriteSequential_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<bool>("rewritten");
        // The size 203 x 141 leaves incomplete blocks at both edges, so the rewritten file has to
        // keep the true picture size as well as the coefficients.
        const auto file = [](Options options) { return JpegTestFiles::SyntheticJpeg(203, 141, options); };
        Options arithmetic = Make(Sampling::S420, true);
        arithmetic.arithmetic = true;
        Options restarts = Make(Sampling::S420, true);
        restarts.restartRows = 1;
        const QByteArray progressive = file(Make(Sampling::S420, true));
        QTest::newRow("progressive 4:2:0") << progressive << true;
        QTest::newRow("progressive 4:4:4") << file(Make(Sampling::S444, true)) << true;
        QTest::newRow("progressive 4:2:2") << file(Make(Sampling::S422, true)) << true;
        QTest::newRow("progressive grayscale") << file(Make(Sampling::S444, true, Colors::Grayscale)) << true;
        QTest::newRow("progressive, arithmetic") << file(arithmetic) << true;
        QTest::newRow("progressive, restarts") << file(restarts) << true;
        // Losing the end of the last scan does not stop the rewrite, while a cut in the second
        // scan further down does. The difference is whether the coefficients count as complete.
        QTest::newRow("progressive, last scan cut") << JpegTestFiles::CutInLastScan(progressive) << true;
        // Huffman coded sequential files with 8-bit samples hold AC values of at most ten
        // magnitude bits, so 2^10 - 1 = 1023 is the largest magnitude. The row with 1886 goes past
        // that and must be refused, since the value could not be stored unchanged.
        QTest::newRow("progressive, largest AC a sequential file holds")
            << JpegTestFiles::ProgressiveWithCoefficient(64, 48, 1, -1023) << true;
        QTest::newRow("progressive, lowest DC a sequential file holds")
            << JpegTestFiles::ProgressiveWithCoefficient(64, 48, 0, -1024) << true;
        QTest::newRow("progressive, AC too large for a sequential file")
            << JpegTestFiles::ProgressiveWithCoefficient(64, 48, 9, 1886) << false;
        QTest::newRow("progressive, DC too large for a sequential file")
            << JpegTestFiles::ProgressiveWithCoefficient(64, 48, 0, 3000) << false;
        QTest::newRow("sequential already") << file(Make(Sampling::S420)) << false;
        QTest::newRow("progressive cmyk") << file(Make(Sampling::S444, true, Colors::Cmyk)) << false;
        QTest::newRow("progressive, cut in its first scans")
            << JpegTestFiles::CutInSecondScan(progressive, 300) << false;
        QTest::newRow("progressive, DC only") << JpegTestFiles::MinimalProgressive(64, 48) << false;
        QTest::newRow("failing scan") << JpegTestFiles::FailingScanJpeg() << false;
        QTest::newRow("not a JPEG") << QByteArray("not a picture") << false;
    }
    void rewriteSequential()
    {
        // A progressive file is rewritten as a sequential one that decodes to the same pixels, when its
        // coefficients are complete and its colours are not CMYK; otherwise nothing is given.
        QFETCH(QByteArray, file);
        QFETCH(bool, rewritten);
        const QString path = Store(QStringLiteral("layered.jpg"), file);
        // A recognisable content shows that a refused rewrite leaves the output alone and does not
        // clear it.
        QByteArray sequential("untouched");
        QCOMPARE(JpegDecoder::RewriteSequential(path, &sequential), rewritten);
        if (!rewritten) {
            QCOMPARE(sequential, QByteArray("untouched"));
            return;
        }
        // The flag tells whether the file has several scans. It must be true for the source and
        // false for the result, otherwise the file would have been passed through as it was.
        bool multiScan = false;
        QVERIFY(JpegDecoder::ReadHeader(path, nullptr, &multiScan));
        QVERIFY(multiScan);
        const QString rewrittenPath = Store(QStringLiteral("sequential.jpg"), sequential);
        QSize size;
        QVERIFY(JpegDecoder::ReadHeader(rewrittenPath, &size, &multiScan));
        QVERIFY(!multiScan);
        QImage original;
        QImage again;
        // The comparison allows no tolerance, unlike the one with the source picture in
        // decodeFull. Rewriting must keep the coefficients as they are; coding the pixels anew
        // could change them.
        QCOMPARE(JpegDecoder::DecodeFull(path, &original), Status::Ok);
        QCOMPARE(JpegDecoder::DecodeFull(sequential, &again), Status::Ok);
        QCOMPARE(size, original.size());
        QCOMPARE(again, original);
    }

    void multiScanFileWithoutAllScans()
    {
        // A damaged sequential file of four components (one sampled 1 x 4) in several scans, of which only one is
        // there (a fuzzer's find): skipping rows of it made libjpeg loop for ever. The sampled decode reads those
        // rows instead, and gives what a full decode gives.
        const QByteArray data = QByteArray::fromHex(
            "ffd8ffe000104a46494600010100000100010000ffdb00430010ffffffffffffffffffffff0b0c0e0c0a100e0d0e1211"
            "101318281a18161618ffd8ffee000e41281a1816636363636763636363636363636363636363636363ffc00014080088"
            "0009040122000211010314000011ff0111040800080031101061ffda0008010100013f1023251dd9");
        QImage full;
        QSize size;
        QCOMPARE(JpegDecoder::DecodeFull(data, &full, &size), Status::Ok);
        QCOMPARE(size, QSize(9, 136));
        // The rectangle sticks out on the left, right and bottom of the 24 x 16 target. Columns 3
        // to 26 and rows 0 to 13 of it are visible, and the two target rows above it must keep the
        // marker colour.
        const QRect rect(-3, 2, 29, 17);
        const QVector<int> columns = NearestStretch::SourceIndexes(rect.width(), size.width());
        const QVector<int> rows = NearestStretch::SourceIndexes(rect.height(), size.height());
        QImage target(24, 16, QImage::Format_RGB32);
        target.fill(Marker);
        QImage expected = target;
        QCOMPARE(JpegDecoder::DecodeSampled(data, target, rect, columns, rows), Status::Ok);
        SampleReference(full, expected, rect, columns, rows);
        QCOMPARE(target, expected);
    }

    void sampledArguments_data()
    {
        QTest::addColumn<QImage::Format>("format");
        QTest::addColumn<QRect>("rect");
        QTest::addColumn<QVector<int>>("columns");
        QTest::addColumn<QVector<int>>("rows");
        QTest::addColumn<Status>("expected");
        // The test picture is 64 x 48 and the target 10 x 8. Column 64 and row 48 are thus the
        // first ones past the picture, and a rectangle at x = 20 lies wholly beside the target.
        const QImage::Format rgb = QImage::Format_RGB32;
        QTest::newRow("too few columns") << rgb << QRect(0, 0, 3, 2) << QVector<int>{0, 1} << QVector<int>{0, 1}
                                         << Status::InvalidArguments;
        QTest::newRow("too many rows") << rgb << QRect(0, 0, 2, 2) << QVector<int>{0, 1} << QVector<int>{0, 1, 2}
                                       << Status::InvalidArguments;
        QTest::newRow("rows going back") << rgb << QRect(0, 0, 2, 3) << QVector<int>{0, 1} << QVector<int>{0, 5, 4}
                                         << Status::InvalidArguments;
        QTest::newRow("column past the picture")
            << rgb << QRect(0, 0, 2, 1) << QVector<int>{0, 64} << QVector<int>{0} << Status::InvalidArguments;
        QTest::newRow("negative column") << rgb << QRect(0, 0, 2, 1) << QVector<int>{-1, 0} << QVector<int>{0}
                                         << Status::InvalidArguments;
        QTest::newRow("row past the picture")
            << rgb << QRect(0, 0, 1, 1) << QVector<int>{0} << QVector<int>{48} << Status::InvalidArguments;
        // Column 99 belongs to x = -1, which would not be drawn. It is refused all the same, so
        // the lists are checked as a whole and not only in their visible part.
        QTest::newRow("column past the picture outside the target")
            << rgb << QRect(-1, 0, 2, 1) << QVector<int>{99, 0} << QVector<int>{0} << Status::InvalidArguments;
        QTest::newRow("8-bit target") << QImage::Format_Indexed8 << QRect(0, 0, 1, 1) << QVector<int>{0}
                                      << QVector<int>{0} << Status::InvalidArguments;
        QTest::newRow("24-bit target") << QImage::Format_RGB888 << QRect(0, 0, 1, 1) << QVector<int>{0}
                                       << QVector<int>{0} << Status::InvalidArguments;
        // No rows and no columns match a rectangle without area, so the arguments agree and the
        // call succeeds without writing.
        QTest::newRow("empty rectangle") << rgb << QRect(2, 2, 0, 0) << QVector<int>{} << QVector<int>{} << Status::Ok;
        QTest::newRow("rectangle beside the target")
            << rgb << QRect(20, 0, 2, 1) << QVector<int>{0, 1} << QVector<int>{0} << Status::Ok;
        QTest::newRow("rectangle above the target")
            << rgb << QRect(0, -5, 2, 1) << QVector<int>{0, 1} << QVector<int>{0} << Status::Ok;
    }
    void sampledArguments()
    {
        QFETCH(QImage::Format, format);
        QFETCH(QRect, rect);
        QFETCH(QVector<int>, columns);
        QFETCH(QVector<int>, rows);
        QFETCH(Status, expected);
        const QByteArray data = JpegTestFiles::SyntheticJpeg(64, 48);
        QImage target(10, 8, format);
        // An indexed image needs a colour table before its pixels have a colour, and its fill
        // takes an index into that table, so it cannot share the fill of the other formats.
        if (format == QImage::Format_Indexed8) {
            target.setColorCount(1);
            target.setColor(0, Marker);
            target.fill(0);
        } else {
            target.fill(Marker);
        }
        const QImage before = target;
        QCOMPARE(JpegDecoder::DecodeSampled(data, target, rect, columns, rows), expected);
        // Holds for the successful rows too, because none of their rectangles has a pixel inside
        // the target.
        QCOMPARE(target, before);
    }

    void decodeScaled_data()
    {
        QTest::addColumn<QSize>("picture");
        QTest::addColumn<QSize>("minimum");
        QTest::addColumn<QSize>("expected");
        // The decoder picks the smallest scale in eighths at which both sides reach the minimum,
        // and full size when none does. For a minimum of 290 x 200 from 800 x 600, 2/8 gives only
        // 200 columns and 3/8 gives 300 x 225.
        QTest::newRow("nothing asked: 1/8") << QSize(800, 600) << QSize(0, 0) << QSize(100, 75);
        QTest::newRow("exactly 1/8") << QSize(800, 600) << QSize(100, 75) << QSize(100, 75);
        QTest::newRow("one more column: 2/8") << QSize(800, 600) << QSize(101, 10) << QSize(200, 150);
        QTest::newRow("height decides: 4/8") << QSize(800, 600) << QSize(10, 300) << QSize(400, 300);
        QTest::newRow("3/8") << QSize(800, 600) << QSize(290, 200) << QSize(300, 225);
        QTest::newRow("7/8") << QSize(800, 600) << QSize(700, 1) << QSize(700, 525);
        QTest::newRow("full size") << QSize(800, 600) << QSize(800, 600) << QSize(800, 600);
        QTest::newRow("more than full size: full") << QSize(800, 600) << QSize(1600, 1200) << QSize(800, 600);
        // Scaled sides are rounded up: 333 / 8 = 41.6 becomes 42 and 251 / 8 = 31.4 becomes 32. In
        // the next row 4/8 would give 167 x 126, short of 170 x 150, so 5/8 is used: 208.1 and
        // 156.9 become 209 x 157.
        QTest::newRow("odd size rounds up") << QSize(333, 251) << QSize(42, 1) << QSize(42, 32);
        QTest::newRow("odd size 5/8") << QSize(333, 251) << QSize(170, 150) << QSize(209, 157);
    }
    void decodeScaled()
    {
        QFETCH(QSize, picture);
        QFETCH(QSize, minimum);
        QFETCH(QSize, expected);
        const QByteArray data = JpegTestFiles::SyntheticJpeg(picture.width(), picture.height());
        const QString path = Store(QStringLiteral("scaled.jpg"), data);
        QImage image;
        QSize fullSize;
        QCOMPARE(JpegDecoder::DecodeScaled(path, minimum.width(), minimum.height(), &image, &fullSize), Status::Ok);
        QCOMPARE(fullSize, picture);
        QCOMPARE(image.size(), expected);
        QCOMPARE(image.format(), QImage::Format_RGB32);
        QImage fromMemory;
        QCOMPARE(JpegDecoder::DecodeScaled(data, minimum.width(), minimum.height(), &fromMemory), Status::Ok);
        QCOMPARE(fromMemory, image);
        // The scaled picture looks like the full one scaled down.
        QImage full;
        QCOMPARE(JpegDecoder::DecodeFull(data, &full), Status::Ok);
        // The decoder reduces blocks while Qt averages pixels, so the two results are similar but
        // not equal. This is why the limit is 12 and not the 6 used for a full decode.
        const QImage reference = full.scaled(expected, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        const double difference = MeanDifference(image, reference);
        QVERIFY2(difference < 12.0, qPrintable(QString::number(difference)));
    }

    void sizeGuard_data()
    {
        QTest::addColumn<bool>("progressive");
        QTest::newRow("baseline") << false;
        QTest::newRow("progressive") << true;
    }
    void sizeGuard()
    {
        // A small file whose header claims 65500 x 65500: every decode refuses it before allocating anything,
        // the full and scaled decodes for its pixel count, the sampled decode because so few bytes cannot hold
        // such a picture.
        QFETCH(bool, progressive);
        QByteArray data = JpegTestFiles::SyntheticJpeg(64, 48, Make(Sampling::S420, progressive));
        // Only the size in the header changes, the data stays that of a 64 x 48 picture. The claim
        // amounts to 4,290,250,000 pixels, more than a signed 32-bit number holds, so the pixel
        // count has to be formed in a wider type.
        QVERIFY(JpegTestFiles::SetFrameSize(data, 65500, 65500));
        const QString path = Store(QStringLiteral("huge.jpg"), data);

        QSize size;
        // Reading the header still succeeds, because the limits belong to the decodes. A caller
        // can therefore learn the size of a picture that is refused, and TooLarge reports it as
        // well.
        QVERIFY(JpegDecoder::ReadHeader(path, &size));
        QCOMPARE(size, QSize(65500, 65500));
        QImage image;
        size = QSize();
        QCOMPARE(JpegDecoder::DecodeFull(path, &image, &size), Status::TooLarge);
        QCOMPARE(size, QSize(65500, 65500));
        QCOMPARE(JpegDecoder::DecodeFull(data, &image), Status::TooLarge);
        size = QSize();
        QCOMPARE(JpegDecoder::DecodeScaled(path, 16, 16, &image, &size), Status::TooLarge);
        QCOMPARE(size, QSize(65500, 65500));
        QVERIFY(image.isNull());

        QImage target(64, 48, QImage::Format_RGB32);
        size = QSize();
        QCOMPARE(
            JpegDecoder::DecodeSampled(path, target, target.rect(), Spread(64, 0, 65500), Spread(48, 0, 2000), &size),
            Status::TooLarge);
        QCOMPARE(size, QSize(65500, 65500));
    }

    void guardBoundary()
    {
        // Just above the limit is refused; a picture of exactly MaxFullPixels is accepted (shown through a
        // scaled decode, which allocates only its 1/8 output). The file is padded to a size that can hold it.
        QByteArray data = JpegTestFiles::SyntheticJpeg(64, 48);
        // One column more than allowed adds 8192 pixels: 8193 * 8192 = 67,117,056 against a limit
        // of 67,108,864. The padding keeps the file size from being the reason for the refusal.
        QVERIFY(JpegTestFiles::ClaimFrameSize(data, 8193, 8192));
        QImage image;
        QCOMPARE(JpegDecoder::DecodeFull(data, &image), Status::TooLarge);
        QCOMPARE(JpegDecoder::DecodeScaled(data, 1, 1, &image), Status::TooLarge);
        QVERIFY(JpegTestFiles::ClaimFrameSize(data, 8192, 8192));
        QCOMPARE(qint64(8192) * 8192, JpegDecoder::MaxFullPixels);
        QCOMPARE(JpegDecoder::DecodeScaled(data, 1, 1, &image), Status::Ok);
        QCOMPARE(image.size(), QSize(1024, 1024));
    }

    // Headers claiming far more picture than their files can hold. Every decode refuses them before allocating
    // anything for them (TooLarge, with the header's size) and leaves its output alone.
    void picturesBeyondTheirFile_data()
    {
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<QSize>("claimed");
        // Takes the data by value and changes that copy, so the rows can be written as one
        // expression each.
        const auto claiming = [](QByteArray data, QSize size) {
            JpegTestFiles::SetFrameSize(data, size.width(), size.height());
            return data;
        };
        const QSize huge(11000, 11000);
        const QSize large(8000, 8000); // within MaxFullPixels: the full decode would take it
        QTest::newRow("progressive 4:2:0, 11000 x 11000")
            << claiming(JpegTestFiles::SyntheticJpeg(64, 48, Make(Sampling::S420, true)), huge) << huge;
        QTest::newRow("progressive 4:4:4, 8000 x 8000")
            << claiming(JpegTestFiles::SyntheticJpeg(64, 48, Make(Sampling::S444, true)), large) << large;
        QTest::newRow("baseline 4:2:0, 8000 x 8000")
            << claiming(JpegTestFiles::SyntheticJpeg(64, 48, Make(Sampling::S420)), large) << large;
        Options arithmetic = Make(Sampling::S444, true);
        arithmetic.arithmetic = true;
        QTest::newRow("arithmetic progressive, 8000 x 8000")
            << claiming(JpegTestFiles::SyntheticJpeg(64, 48, arithmetic), large) << large;
        // The luma alone has 1000 x 1000 blocks. At one byte per eight blocks that calls for
        // 125,000 bytes, and the cut file has 1024.
        QTest::newRow("minimal progressive cut to 1 KiB, 8000 x 8000")
            << JpegTestFiles::MinimalProgressive(8000, 8000).left(1024) << large;
    }
    void picturesBeyondTheirFile()
    {
        QFETCH(QByteArray, data);
        QFETCH(QSize, claimed);
        const QString path = Store(QStringLiteral("claims.jpg"), data);
        QSize size;
        QVERIFY(JpegDecoder::ReadHeader(path, &size));
        QCOMPARE(size, claimed);

        // Created after the test data has been built and stored, so that the growth measured below
        // comes from the decodes.
        const PeakMemory peak;
        QVERIFY(peak.IsValid());
        QImage image;
        size = QSize();
        QCOMPARE(JpegDecoder::DecodeFull(path, &image, &size), Status::TooLarge);
        QCOMPARE(size, claimed);
        QCOMPARE(JpegDecoder::DecodeFull(data, &image), Status::TooLarge);
        QCOMPARE(JpegDecoder::DecodeScaled(path, 100, 100, &image), Status::TooLarge);
        QCOMPARE(JpegDecoder::DecodeScaled(data, 100, 100, &image), Status::TooLarge);
        QVERIFY(image.isNull());
        QImage target(160, 120, QImage::Format_RGB32);
        target.fill(Marker);
        const QImage before = target;
        const QVector<int> columns = Spread(160, 0, claimed.width());
        const QVector<int> rows = Spread(120, 0, claimed.height());
        size = QSize();
        QCOMPARE(JpegDecoder::DecodeSampled(path, target, target.rect(), columns, rows, &size), Status::TooLarge);
        QCOMPARE(size, claimed);
        QCOMPARE(JpegDecoder::DecodeSampled(data, target, target.rect(), columns, rows), Status::TooLarge);
        QCOMPARE(target, before);
        // One 8000 x 8000 image with four bytes per pixel takes 256,000,000 bytes, about 244 MiB.
        // Growth under 16 MiB shows that the refusal came before the output was allocated, not
        // after.
        QCOMPARE_LT(peak.GrowthMiB(), 16);
    }

    // The rule's edge, on the least data a complete file can hold (one bit per block): the whole file decodes to
    // its flat grey; cut to one byte per eight blocks it still decodes, as a file that ends early; one byte
    // shorter, it is refused.
    void fileSizeRuleEdge_data()
    {
        QTest::addColumn<int>("components");
        QTest::addColumn<int>("lumaH");
        QTest::addColumn<int>("lumaV");
        QTest::addColumn<qsizetype>("blocks");
        // 1024 x 512: 128 x 64 luma blocks.
        QTest::newRow("grayscale") << 1 << 1 << 1 << qsizetype(8192);
        // Each chroma plane is halved both ways and has 64 x 32 = 2048 blocks, so the total is
        // 12288 and the edge lies at 1536 bytes. Grayscale has its edge at 1024 bytes and 4:4:4 at
        // 3072.
        QTest::newRow("4:2:0") << 3 << 2 << 2 << qsizetype(8192 + 2 * 2048);
        QTest::newRow("4:4:4") << 3 << 1 << 1 << qsizetype(3 * 8192);
    }
    void fileSizeRuleEdge()
    {
        QFETCH(int, components);
        QFETCH(int, lumaH);
        QFETCH(int, lumaV);
        QFETCH(qsizetype, blocks);
        const QByteArray whole = JpegTestFiles::MinimalProgressive(1024, 512, {components, lumaH, lumaV, 1});
        // Makes sure that the cuts below really shorten the file. Otherwise left would return it
        // whole and the edge would not be tested.
        QVERIFY(whole.size() > blocks / 8);
        QImage image;
        QCOMPARE(JpegDecoder::DecodeFull(whole, &image), Status::Ok);
        QCOMPARE(image.pixel(0, 0), qRgb(128, 128, 128));
        QCOMPARE(image.pixel(1023, 511), qRgb(128, 128, 128));

        // The rule counts the bytes of the whole file, headers included, so the picture data in
        // this cut file is shorter than the edge value itself.
        const QByteArray edge = whole.left(blocks / 8);
        QCOMPARE(JpegDecoder::DecodeFull(edge, &image), Status::Ok);
        QImage target(100, 50, QImage::Format_RGB32);
        const QVector<int> columns = Spread(100, 0, 1024);
        const QVector<int> rows = Spread(50, 0, 512);
        QCOMPARE(JpegDecoder::DecodeSampled(edge, target, target.rect(), columns, rows), Status::Ok);

        // The picture has 1024 x 512 pixels, far below the pixel limit, so TooLarge can only come
        // from the missing byte. It applies to all three decodes and to files as well as to bytes
        // in memory.
        const QByteArray short1 = whole.left(blocks / 8 - 1);
        QCOMPARE(JpegDecoder::DecodeFull(short1, &image), Status::TooLarge);
        QCOMPARE(JpegDecoder::DecodeScaled(short1, 1, 1, &image), Status::TooLarge);
        QCOMPARE(JpegDecoder::DecodeSampled(short1, target, target.rect(), columns, rows), Status::TooLarge);
        const QString path = Store(QStringLiteral("short.jpg"), short1);
        QCOMPARE(JpegDecoder::DecodeFull(path, &image), Status::TooLarge);
        QCOMPARE(JpegDecoder::DecodeFull(Store(QStringLiteral("edge.jpg"), edge), &image), Status::Ok);
    }

    // What encoders write stays inside the rule, down to a flat grey, the least a picture can hold: libjpeg spends
    // two bits or more on each of its blocks with Huffman coding, one or more with progressive arithmetic coding.
    void flatPicturesDecode_data()
    {
        QTest::addColumn<Options>("options");
        QTest::newRow("baseline 4:2:0") << Make(Sampling::S420);
        QTest::newRow("baseline 4:4:4") << Make(Sampling::S444);
        QTest::newRow("progressive 4:2:0") << Make(Sampling::S420, true);
        QTest::newRow("progressive grayscale") << Make(Sampling::S444, true, Colors::Grayscale);
        QTest::newRow("progressive ycck") << Make(Sampling::S420, true, Colors::Ycck);
        Options arithmetic = Make(Sampling::S420, true);
        arithmetic.arithmetic = true;
        QTest::newRow("arithmetic progressive 4:2:0") << arithmetic;
    }
    void flatPicturesDecode()
    {
        QFETCH(Options, options);
        // In 4:2:0 this picture has 256 * 192 luma blocks and half as many for chroma, 73,728
        // together, so its file must have at least 9216 bytes to be accepted.
        QImage flat(2048, 1536, QImage::Format_RGB32);
        flat.fill(qRgb(90, 90, 90));
        const QByteArray data = JpegTestFiles::Encode(flat, options);
        QVERIFY(!data.isEmpty());
        QImage image;
        QCOMPARE(JpegDecoder::DecodeFull(data, &image), Status::Ok);
        // One pixel in the middle stands for the flat picture. Two levels of tolerance leave room
        // for rounding in the colour conversion and the quantisation.
        const QRgb grey = image.pixel(1000, 700);
        QVERIFY2(std::abs(qRed(grey) - 90) <= 2, qPrintable(QString::number(qRed(grey))));
        QImage target(64, 48, QImage::Format_RGB32);
        QCOMPARE(JpegDecoder::DecodeSampled(data, target, target.rect(), Spread(64, 0, 2048), Spread(48, 0, 1536)),
                 Status::Ok);
    }

    // Only a picture of nothing comes under one bit per block, and only with sequential arithmetic coding (a
    // progressive one refines its DC values at one bit per block): such a file is refused like a cut one.
    void flatArithmeticPictureRefused()
    {
        QImage flat(2048, 1536, QImage::Format_RGB32);
        flat.fill(qRgb(90, 90, 90));
        Options arithmetic = Make(Sampling::S420);
        arithmetic.arithmetic = true;
        const QByteArray data = JpegTestFiles::Encode(flat, arithmetic);
        QVERIFY(!data.isEmpty());
        // Checks the premise first: the encoded file has fewer bits than the picture has blocks.
        // If an encoder wrote more, the refusal expected below would have no ground, and the
        // printed size would show why.
        QVERIFY2(data.size() * 8 < 256 * 192 * 3 / 2, qPrintable(QString::number(data.size())));
        QImage image;
        QCOMPARE(JpegDecoder::DecodeFull(data, &image), Status::TooLarge);
        // With content, an arithmetic-coded photo decodes.
        const QByteArray photo = JpegTestFiles::SyntheticJpeg(333, 251, arithmetic);
        QCOMPARE(JpegDecoder::DecodeFull(photo, &image), Status::Ok);
        QCOMPARE(image.size(), QSize(333, 251));
    }

    // A progressive picture that its file can hold but whose coefficients alone need more than MaxDecoderMemory:
    // 12000 x 12000 without chroma subsampling, 648 MiB over 844 KB. Refused before anything is allocated.
    void memoryCeiling()
    {
        const QByteArray data = JpegTestFiles::MinimalProgressive(12000, 12000);
        // The bound is 1500 * 1500 * 3 / 8 = 843,750 bytes, one bit per block. The file is above
        // it, so the rule on file size is met and the refusal must come from the memory needed.
        QVERIFY(data.size() > 12000 / 8 * (12000 / 8) * 3 / 8);
        const PeakMemory peak;
        QVERIFY(peak.IsValid());
        QImage target(120, 120, QImage::Format_RGB32);
        const QVector<int> every100th = Spread(120, 0, 12000);
        QSize size;
        // Only the sampled decode is used, since 144 million pixels exceed MaxFullPixels and the
        // full and scaled decodes would refuse the picture for that alone.
        QCOMPARE(JpegDecoder::DecodeSampled(data, target, target.rect(), every100th, every100th, &size),
                 Status::TooLarge);
        QCOMPARE(size, QSize(12000, 12000));
        QCOMPARE_LT(peak.GrowthMiB(), 16);
    }

    void memoryCeilingEdge_data()
    {
        QTest::addColumn<int>("height");
        QTest::addColumn<Status>("expected");
        // Grayscale 8192 pixels wide: 128 KiB of coefficients per row of blocks.
        QTest::newRow("390 MiB of coefficients") << 3120 * 8 << Status::Ok;
        // One row has 1024 blocks of 64 two-byte coefficients, which is 128 KiB. 3120 rows of
        // blocks need 390 MiB and 3280 rows need 410 MiB, so the limit lies between the two.
        QTest::newRow("410 MiB of coefficients") << 3280 * 8 << Status::TooLarge;
    }
    void memoryCeilingEdge()
    {
        // The limits are applied even when no pixel of the picture falls in the target, so this tells whether
        // the picture is accepted without decoding it.
        QFETCH(int, height);
        QFETCH(Status, expected);
        JpegTestFiles::MinimalOptions grayscale;
        grayscale.components = 1;
        const QByteArray data = JpegTestFiles::MinimalProgressive(8192, height, grayscale);
        QImage target(10, 10, QImage::Format_RGB32);
        // The rectangle starts at x = 20 while the target is 10 wide. The column and row lists are
        // still valid, so InvalidArguments is not in play.
        QCOMPARE(JpegDecoder::DecodeSampled(data, target, QRect(20, 0, 2, 1), {0, 1}, {0}), expected);
    }

    // Each scan costs a pass over its blocks: past MaxScans a file fails instead of being read on and on.
    void scanLimit()
    {
        // A small grayscale picture keeps the many passes cheap, so the number of scans is the
        // only thing that comes near a limit.
        JpegTestFiles::MinimalOptions options;
        options.components = 1;
        options.scans = JpegDecoder::MaxScans;
        QImage image;
        QCOMPARE(JpegDecoder::DecodeFull(JpegTestFiles::MinimalProgressive(64, 64, options), &image), Status::Ok);
        QCOMPARE(image.pixel(10, 10), qRgb(128, 128, 128));
        options.scans = JpegDecoder::MaxScans + 1;
        const QByteArray tooMany = JpegTestFiles::MinimalProgressive(64, 64, options);
        // The status is DataFailed and not TooLarge, because the header does not tell how many
        // scans follow. The excess shows only while the data is read, in all three kinds of
        // decode.
        QCOMPARE(JpegDecoder::DecodeFull(tooMany, &image), Status::DataFailed);
        QCOMPARE(JpegDecoder::DecodeScaled(tooMany, 8, 8, &image), Status::DataFailed);
        QImage target(8, 8, QImage::Format_RGB32);
        QCOMPARE(JpegDecoder::DecodeSampled(tooMany, target, target.rect(), Spread(8, 0, 64), Spread(8, 0, 64)),
                 Status::DataFailed);
    }

    // libjpeg works under a memory limit of exactly what the header asks for: wide progressive pictures, whose
    // row buffers are largest, with every component model and sampling, still decode at every scale.
    void wideProgressivePictures_data()
    {
        QTest::addColumn<Options>("options");
        QTest::newRow("4:2:0") << Make(Sampling::S420, true);
        QTest::newRow("4:4:0") << Make(Sampling::S440, true);
        QTest::newRow("4:4:4") << Make(Sampling::S444, true);
        QTest::newRow("ycck 4:2:2") << Make(Sampling::S422, true, Colors::Ycck);
        QTest::newRow("cmyk") << Make(Sampling::S444, true, Colors::Cmyk);
        QTest::newRow("grayscale") << Make(Sampling::S444, true, Colors::Grayscale);
    }
    void wideProgressivePictures()
    {
        QFETCH(Options, options);
        // 8000 columns make the row buffers large, while 40 rows keep the picture small enough to
        // decode quickly. An estimate of the memory that is too low would make libjpeg fail here.
        const QByteArray data = JpegTestFiles::SyntheticJpeg(8000, 40, options);
        QImage full;
        QCOMPARE(JpegDecoder::DecodeFull(data, &full), Status::Ok);
        QCOMPARE(full.size(), QSize(8000, 40));
        QImage scaled;
        QCOMPARE(JpegDecoder::DecodeScaled(data, 1, 1, &scaled), Status::Ok);
        // The smallest scale is 1/8, which turns 8000 x 40 into 1000 x 5 although only one pixel
        // was asked for.
        QCOMPARE(scaled.size(), QSize(1000, 5));
        QImage target(80, 40, QImage::Format_RGB32);
        const QVector<int> columns = Spread(80, 0, 8000);
        // Takes all 40 rows in turn, so no row is skipped, while the columns are 100 apart and
        // reach across almost the whole width. The wide row buffers are thus used in full.
        const QVector<int> rows = Spread(40, 0, 40);
        QCOMPARE(JpegDecoder::DecodeSampled(data, target, target.rect(), columns, rows), Status::Ok);
        QImage expected(80, 40, QImage::Format_RGB32);
        SampleReference(full, expected, expected.rect(), columns, rows);
        QCOMPARE(target, expected);
    }
};

QTEST_GUILESS_MAIN(tst_JpegDecoder)
#include "tst_JpegDecoder.moc"
