// The benchmark suite: our decoding and display paths timed side by side with djpeg on the same pictures, in the
// same run. Every figure runs in a process of its own (this program started again with --figure), so that the
// peak memory the kernel reports for that process belongs to that figure alone. The result is a Markdown table.
// Timings never make the program fail: it exits 0 whenever it could run.
#include "E2eProgram.h"
#include "EventTimingApplication.h"
#include "FakeClock.h"
#include "FakePrompts.h"
#include "JpegTestFiles.h"
#include "TestFiles.h"
#include "TrayHost.h"
#include "WakeupFigure.h"
#include "XvfbServer.h"

#include "ProgramWindow.h"
#include "app/AppContext.h"
#include "controls/PreviewPanel.h"
#include "controls/SlidePanel.h"
#include "core/PictureList.h"
#include "formats/IniFile.h"
#include "imaging/Bitmap.h"
#include "imaging/BmpWriter.h"
#include "imaging/MakeThumbnail.h"
#include "imaging/WallpaperComposer.h"
#include "ui/PictureListDelegate.h"
#include "ui/PictureListView.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QMetaEnum>
#include <QProcessEnvironment>
#include <QScrollBar>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <limits>
#include <optional>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <sys/inotify.h>
#include <sys/ptrace.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
const QSize screenSize(1920, 1080);
constexpr int ThumbnailSide = PictureListDelegate::ItemHeight - 4; // as the list draws its entries
const QSize VignetteSize(195, 168);
constexpr int ListEntries = 1000;
constexpr int TrayEntries = 256;
// The long settings file: a million list entries (about 26 MB), a tenth of that in the quick run.
constexpr int LongListEntries = 1000000;
constexpr int LongListEntriesSmall = 100000;

double Median(std::vector<double> values)
{
    if (values.empty())
        return NaN;
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

QString Number(double value, int decimals = 1)
{
    return std::isnan(value) ? QStringLiteral("—") : QString::number(value, 'f', decimals);
}

// ---------------------------------------------------------------------------------------------------------------
// Child processes

struct ChildRun
{
    bool ok = false;
    double wallMs = 0;
    double peakMiB = 0; // ru_maxrss of the process
};

// The peak resident memory of a process that has ended cannot be read from wait4 alone: ru_maxrss also counts
// the memory of the forking parent (the child shares it until exec), so every figure would carry this program's
// own size. The child is therefore traced and stopped just before it exits, while its memory is still mapped,
// and its VmHWM (the high-water mark of the memory it got at exec) is read from /proc. Where tracing is
// refused the figure falls back to ru_maxrss, marked as an upper bound.
double HighWaterMiB(pid_t pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return NaN;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:")) {
            const QList<QByteArray> parts = line.simplified().split(' ');
            return parts.size() >= 2 ? parts[1].toDouble() / 1024.0 : NaN;
        }
    }
    return NaN;
}

bool g_traceRefused = false;

// Starts program with args (and env, this process's environment when empty), waits for it and reads its
// resources. Its standard output goes to /dev/null.
ChildRun Run(const QString& program, const QStringList& args, const QProcessEnvironment& env = {})
{
    ChildRun run;
    std::vector<QByteArray> storage;
    storage.push_back(QFile::encodeName(program));
    for (const QString& arg : args)
        storage.push_back(arg.toLocal8Bit());
    std::vector<char*> argv;
    for (QByteArray& item : storage)
        argv.push_back(item.data());
    argv.push_back(nullptr);
    std::vector<QByteArray> envStorage;
    for (const QString& entry : env.toStringList())
        envStorage.push_back(entry.toLocal8Bit());
    std::vector<char*> envp;
    for (QByteArray& item : envStorage)
        envp.push_back(item.data());
    envp.push_back(nullptr);
    const int devNull = ::open("/dev/null", O_WRONLY | O_CLOEXEC);

    QElapsedTimer timer;
    timer.start();
    const pid_t pid = fork();
    if (pid < 0) {
        ::close(devNull);
        return run;
    }
    if (pid == 0) {
        // Only async-signal-safe calls between fork and exec.
        if (devNull >= 0)
            dup2(devNull, STDOUT_FILENO);
        ptrace(PTRACE_TRACEME, 0, nullptr, nullptr);
        if (envStorage.empty())
            execvp(argv[0], argv.data());
        else
            execvpe(argv[0], argv.data(), envp.data());
        _exit(127);
    }
    ::close(devNull);
    double highWater = NaN;
    bool traced = false;
    int status = 0;
    rusage usage{};
    for (;;) {
        if (wait4(pid, &status, 0, &usage) != pid)
            return run;
        if (!WIFSTOPPED(status))
            break;
        const int signal = WSTOPSIG(status);
        const int event = status >> 16;
        int forward = 0;
        if (signal == SIGTRAP && !traced && event == 0) {
            // The stop after exec: from now on stop again at the exit.
            traced = ptrace(PTRACE_SETOPTIONS, pid, nullptr, PTRACE_O_TRACEEXIT | PTRACE_O_EXITKILL) == 0;
        } else if (signal == SIGTRAP && event == PTRACE_EVENT_EXIT) {
            highWater = HighWaterMiB(pid);
        } else {
            forward = signal;
        }
        ptrace(PTRACE_CONT, pid, nullptr, reinterpret_cast<void*>(intptr_t(forward)));
    }
    run.wallMs = double(timer.nsecsElapsed()) / 1e6;
    if (std::isnan(highWater)) {
        g_traceRefused = true;
        run.peakMiB = double(usage.ru_maxrss) / 1024.0; // kibibytes on Linux
    } else {
        run.peakMiB = highWater;
    }
    run.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return run;
}

struct Measure
{
    double ms = NaN;      // median of the repetitions (for the list: the longest event of all)
    double peakMiB = NaN; // largest peak of the runs
    QString note;
};

// djpeg timed from start to end of the process, repetitions times.
Measure Djpeg(const QString& file, bool eighth, int repetitions)
{
    QStringList args{QStringLiteral("-ppm"), QStringLiteral("-outfile"), QStringLiteral("/dev/null")};
    if (eighth)
        args << QStringLiteral("-scale") << QStringLiteral("1/8");
    args << file;
    std::vector<double> times;
    Measure m;
    for (int i = 0; i < repetitions; ++i) {
        const ChildRun run = Run(QStringLiteral("djpeg"), args);
        if (!run.ok)
            return {};
        times.push_back(run.wallMs);
        m.peakMiB = std::isnan(m.peakMiB) ? run.peakMiB : std::max(m.peakMiB, run.peakMiB);
    }
    m.ms = Median(times);
    return m;
}

// One of our figures in a process of its own; the child writes its times (ms, one a line) and an optional
// "note: ..." line to a result file.
Measure Figure(const QString& self, const QString& work, const QString& figure, const QString& file, int repetitions,
               bool small)
{
    const QString result = QDir(work).filePath(QStringLiteral("result-%1.txt").arg(figure));
    QFile::remove(result);
    QStringList args{QStringLiteral("--figure"), figure, QStringLiteral("--file"), file,
                     QStringLiteral("--work"),   work,   QStringLiteral("--reps"), QString::number(repetitions),
                     QStringLiteral("--result"), result};
    if (small)
        args << QStringLiteral("--small");
    const ChildRun run = Run(self, args);
    Measure m;
    QFile in(result);
    if (!run.ok || !in.open(QIODevice::ReadOnly)) {
        m.note = QStringLiteral("failed");
        return m;
    }
    std::vector<double> times;
    bool longest = false;
    for (const QByteArray& raw : in.readAll().split('\n')) {
        const QString line = QString::fromUtf8(raw).trimmed();
        if (line.startsWith(QStringLiteral("note: ")))
            m.note = line.mid(6);
        else if (line == QStringLiteral("longest"))
            longest = true;
        else if (!line.isEmpty())
            times.push_back(line.toDouble());
    }
    m.ms = longest && !times.empty() ? *std::max_element(times.begin(), times.end()) : Median(times);
    m.peakMiB = run.peakMiB;
    return m;
}

// ---------------------------------------------------------------------------------------------------------------
// Pictures

struct Picture
{
    QString label;
    QString path;
    bool jpeg = true;
};

// A 24-bit bottom-up Windows bitmap, as photo software saves one.
bool WriteBmp24(const QImage& source, const QString& path)
{
    const QImage image = source.convertToFormat(QImage::Format_RGB888);
    const int stride = (image.width() * 3 + 3) & ~3;
    const quint32 dataSize = quint32(stride) * quint32(image.height());
    QByteArray bytes(54 + qsizetype(dataSize), '\0');
    auto put16 = [&](int at, quint16 v) {
        bytes[at] = char(v & 0xff);
        bytes[at + 1] = char(v >> 8);
    };
    auto put32 = [&](int at, quint32 v) {
        for (int i = 0; i < 4; ++i)
            bytes[at + i] = char((v >> (8 * i)) & 0xff);
    };
    bytes[0] = 'B';
    bytes[1] = 'M';
    put32(2, 54 + dataSize);
    put32(10, 54);
    put32(14, 40);
    put32(18, quint32(image.width()));
    put32(22, quint32(image.height()));
    put16(26, 1);
    put16(28, 24);
    put32(34, dataSize);
    for (int y = 0; y < image.height(); ++y) {
        const uchar* src = image.constScanLine(image.height() - 1 - y);
        char* dst = bytes.data() + 54 + qsizetype(y) * stride;
        for (int x = 0; x < image.width(); ++x) {
            dst[3 * x] = char(src[3 * x + 2]);
            dst[3 * x + 1] = char(src[3 * x + 1]);
            dst[3 * x + 2] = char(src[3 * x]);
        }
    }
    return writeTestFile(path, bytes);
}

std::vector<Picture> MakePictures(const QString& folder, bool small)
{
    struct Shape
    {
        QString name;
        int width;
        int height;
        bool jpeg;
    };
    const std::vector<Shape> shapes = small ? std::vector<Shape>{{QStringLiteral("large.jpg"), 600, 400, true},
                                                                 {QStringLiteral("medium.jpg"), 400, 300, true},
                                                                 {QStringLiteral("screen.jpg"), 192, 108, true},
                                                                 {QStringLiteral("large.bmp"), 600, 400, false}}
                                            : std::vector<Shape>{{QStringLiteral("large.jpg"), 6000, 4000, true},
                                                                 {QStringLiteral("medium.jpg"), 4000, 3000, true},
                                                                 {QStringLiteral("screen.jpg"), 1920, 1080, true},
                                                                 {QStringLiteral("large.bmp"), 6000, 4000, false}};
    std::vector<Picture> pictures;
    for (const Shape& shape : shapes) {
        Picture picture;
        picture.path = QDir(folder).filePath(shape.name);
        picture.jpeg = shape.jpeg;
        const double mp = double(shape.width) * shape.height / 1e6;
        picture.label = QStringLiteral("%1 %2×%3 (%4 MP)")
                            .arg(shape.jpeg ? QStringLiteral("JPEG q90") : QStringLiteral("BMP 24-bit"))
                            .arg(shape.width)
                            .arg(shape.height)
                            .arg(mp, 0, 'f', mp < 1 ? 2 : 0);
        const QImage photo = JpegTestFiles::SyntheticPhoto(shape.width, shape.height);
        const bool written = shape.jpeg ? writeTestFile(picture.path, JpegTestFiles::Encode(photo, {}))
                                        : WriteBmp24(photo, picture.path);
        if (!written) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(picture.path));
            std::exit(2);
        }
        pictures.push_back(picture);
    }
    return pictures;
}

QString IniText(int entries, const QString& section, const QString& picture)
{
    QString text = QStringLiteral("[%1]\nTop=200\nLeft=200\nWidth=640\nHeight=480\nWindowState=0\nSepar=320\n"
                                  "Time=60\nInactiviteSec=60\nInactivity=0\nIndex=0\nActif=0\n[FileList]\n")
                       .arg(section);
    for (int i = 1; i <= entries; ++i)
        text += QStringLiteral("%1=%2\n").arg(i).arg(picture);
    return text;
}

// "1 000 000", as the table writes counts.
QString Grouped(int count)
{
    QString digits = QString::number(count);
    for (qsizetype at = digits.size() - 3; at > 0; at -= 3)
        digits.insert(at, QLatin1Char(' '));
    return digits;
}

// The path of list entry i in the long settings file.
QString LongListPath(int i)
{
    return QStringLiteral("/photos/%1.jpg").arg(i);
}

// Writes the long settings file a piece at a time, so that making it costs no memory of note.
bool WriteLongIni(const QString& path, int entries)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    QByteArray piece = IniText(0, QStringLiteral("Wall"), QString()).toUtf8();
    for (int i = 1; i <= entries; ++i) {
        piece += QByteArray::number(i) + '=' + LongListPath(i).toUtf8() + '\n';
        if (piece.size() >= (1 << 20) || i == entries) {
            if (file.write(piece) != piece.size())
                return false;
            piece.clear();
        }
    }
    return file.flush();
}

// ---------------------------------------------------------------------------------------------------------------
// The figures, each run inside a child process

struct ChildArgs
{
    QString figure;
    QString file;
    QString work;
    QString result;
    int repetitions = 5;
    bool small = false;
};

// Runs body once untimed (first-use costs: fonts, caches) and then repetitions times, timed.
std::vector<double> Time(int repetitions, const std::function<void()>& body)
{
    body();
    std::vector<double> times;
    for (int i = 0; i < repetitions; ++i) {
        QElapsedTimer timer;
        timer.start();
        body();
        times.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    return times;
}

void RunLoop(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

std::unique_ptr<EventTimingApplication> MakeApplication(int& argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    return std::make_unique<EventTimingApplication>(argc, argv);
}

// The longest event while a list of large pictures shows for the first time and is scrolled through: first a
// quick pass to the end (a page every 30 ms), then back up a page at a time with pauses in which thumbnails
// are made, as a user looking through the list would.
std::vector<double> ListFigure(EventTimingApplication& app, const ChildArgs& args, QString& note)
{
    const QString other = QFileInfo(args.file).dir().filePath(QStringLiteral("medium.jpg"));
    QStringList paths;
    for (int i = 0; i < ListEntries; ++i)
        paths << (i % 2 ? other : args.file);
    std::vector<double> longest;
    std::vector<double> firstDisplay;
    int longestType = 0;
    QString longestReceiver;
    const int repetitions = args.small ? 1 : std::min(args.repetitions, 3);
    for (int r = 0; r < repetitions; ++r) {
        PictureList pictures;
        pictures.append(paths);
        PictureListView list;
        list.setPictures(&pictures);
        list.resize(300, 600);
        app.Reset();
        QElapsedTimer shown;
        shown.start();
        list.show();
        // First display: until every visible entry has its thumbnail.
        qint64 firstMs = -1;
        for (int i = 0; i < 400 && firstMs < 0; ++i) {
            RunLoop(10);
            if (!list.delegate()->hasPendingThumbnails() && i > 0)
                firstMs = shown.elapsed();
        }
        firstDisplay.push_back(double(firstMs));
        QScrollBar* bar = list.verticalScrollBar();
        QEventLoop loop;
        QTimer down;
        QObject::connect(&down, &QTimer::timeout, &loop, [&] {
            if (bar->value() >= bar->maximum())
                loop.quit();
            else
                bar->setValue(bar->value() + bar->pageStep());
        });
        down.start(30);
        loop.exec();
        down.stop();
        for (int page = 0; page < 10; ++page) {
            RunLoop(args.small ? 100 : 400);
            bar->setValue(bar->value() - bar->pageStep());
        }
        RunLoop(500);
        longest.push_back(app.LongestMs());
        if (app.LongestMs() >= *std::max_element(longest.begin(), longest.end())) {
            longestType = app.LongestEventType();
            longestReceiver = QString::fromLatin1(app.LongestReceiver());
        }
    }
    note = QStringLiteral("first display (all visible thumbnails) %1 ms; longest event: %2 to a %3")
               .arg(Number(Median(firstDisplay), 0))
               .arg(QString::fromLatin1(QMetaEnum::fromType<QEvent::Type>().valueToKey(longestType)), longestReceiver);
    return longest;
}

int RunChild(int argc, char** argv, const ChildArgs& args)
{
    std::vector<double> times;
    QString note;
    bool longest = false;
    volatile qint64 sink = 0; // keeps results alive so nothing is optimised away
    std::unique_ptr<EventTimingApplication> app;
    const QString work = args.work;

    if (args.figure == QLatin1String("compose")) {
        // The figure is what the wallpaper service's apply does before the disk: compose into the canvas it keeps
        // between rotations, then stream the file's bytes, here into a device in memory that is kept too (as
        // djpeg decodes to /dev/null). Writing the file (an atomic replace that waits for the disk) is timed
        // apart and given in the note.
        const QString target = QDir(work).filePath(QStringLiteral("wallpaper.bmp"));
        QImage canvas;
        QByteArray fileBytes;
        fileBytes.reserve(BmpWriter::FileSize32(screenSize));
        QBuffer device(&fileBytes);
        if (!device.open(QIODevice::WriteOnly))
            return 3;
        bool failed = false;
        std::vector<double> compose;
        std::vector<double> write;
        std::vector<double> save;
        times = Time(args.repetitions, [&] {
            QElapsedTimer timer;
            timer.start();
            failed = !WallpaperComposer::ComposeInto(args.file, screenSize, canvas) || failed;
            const qint64 composed = timer.nsecsElapsed();
            device.seek(0);
            failed = !BmpWriter::Write32(canvas, device) || failed;
            const qint64 written = timer.nsecsElapsed();
            sink = sink + fileBytes.size();
            compose.push_back(double(composed) / 1e6);
            write.push_back(double(written - composed) / 1e6);
        });
        if (failed)
            return 3;
        // The splits of the untimed first run are left out, as its total is.
        compose.erase(compose.begin());
        write.erase(write.begin());
        save = Time(args.repetitions, [&] { BmpWriter::SaveToFile(canvas, target); });
        note = QStringLiteral("ComposeInto %1 ms + Write32 %2 ms; SaveToFile %3 ms apart (atomic replace, synced)")
                   .arg(Number(Median(compose)), Number(Median(write)), Number(Median(save)));
    } else if (args.figure == QLatin1String("thumbnail")) {
        times = Time(args.repetitions, [&] {
            Bitmap thumbnail;
            MakeThumbnail(args.file, thumbnail, ThumbnailSide);
            sink = sink + thumbnail.Width();
        });
    } else if (args.figure == QLatin1String("idle")) {
        times = {0.0};
    } else if (args.figure == QLatin1String("qt")) {
        app = MakeApplication(argc, argv);
        times = {0.0};
    } else if (args.figure == QLatin1String("diapo")) {
        app = MakeApplication(argc, argv);
        SlidePanel diapo;
        diapo.resize(screenSize);
        diapo.show();
        RunLoop(50);
        times = Time(args.repetitions, [&] { diapo.SetFilename(args.file); });
        if (diapo.Filename().isEmpty())
            return 3;
    } else if (args.figure == QLatin1String("vignette")) {
        app = MakeApplication(argc, argv);
        PreviewPanel vignette;
        vignette.resize(VignetteSize);
        times = Time(args.repetitions, [&] {
            vignette.SetFilename(args.file);
            sink = sink + vignette.Render().width();
        });
        if (vignette.Filename().isEmpty())
            return 3;
    } else if (args.figure == QLatin1String("ini-load") || args.figure == QLatin1String("ini-save")) {
        const QString path = QDir(work).filePath(QStringLiteral("list.ini"));
        writeTestFile(path, IniText(10000, QStringLiteral("Wall"), args.file).toUtf8());
        if (args.figure == QLatin1String("ini-load")) {
            times = Time(args.repetitions, [&] {
                const IniFile ini(path);
                const auto values = ini.ReadSectionValues(QStringLiteral("FileList"));
                sink = sink + values.size() + ini.ReadInteger(QStringLiteral("Wall"), QStringLiteral("Index"), 0);
            });
        } else {
            times = Time(args.repetitions, [&] {
                IniFile ini(path);
                ini.EraseSection(QStringLiteral("FileList"));
                for (int i = 1; i <= 10000; ++i)
                    ini.WriteString(QStringLiteral("FileList"), QString::number(i), args.file);
                ini.UpdateFile();
            });
        }
    } else if (args.figure == QLatin1String("ini-load-long") || args.figure == QLatin1String("ini-save-long")) {
        // The parser alone on the long file written by the parent: the values are made and dropped one at a
        // time, as the list's own strings belong to the list and not to the parser.
        const int entries = args.small ? LongListEntriesSmall : LongListEntries;
        const QString main = QStringLiteral("Wall");
        const QString list = QStringLiteral("FileList");
        // The processor time of each run too: on a machine shared with other work the elapsed time says more
        // about the others than about the parser.
        std::vector<double> cpu;
        const auto cpuMs = [] {
            timespec now{};
            clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
            return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
        };
        if (args.figure == QLatin1String("ini-load-long")) {
            qint64 count = 0;
            times = Time(args.repetitions, [&] {
                const double start = cpuMs();
                const IniFile ini(args.file);
                sink = sink + ini.ReadInteger(main, QStringLiteral("Index"), 0);
                count = 0;
                ini.ForEachValue(list, [&](const QString&, const QString& value) {
                    sink = sink + value.size();
                    ++count;
                });
                cpu.push_back(cpuMs() - start);
            });
            if (count != entries)
                return 3;
        } else {
            times = Time(args.repetitions, [&] {
                const double start = cpuMs();
                IniFile ini(args.file);
                ini.EraseSection(main);
                for (const char* key : {"Top", "Left", "Width", "Height", "WindowState", "Separ", "Time",
                                        "InactiviteSec", "Inactivity", "Index", "Actif"})
                    ini.WriteInteger(main, QString::fromLatin1(key), 1);
                ini.EraseSection(list);
                for (int i = 1; i <= entries; ++i)
                    ini.WriteString(list, QString::number(i), LongListPath(i));
                ini.UpdateFile();
                cpu.push_back(cpuMs() - start);
            });
        }
        cpu.erase(cpu.begin()); // the untimed first run
        note = QStringLiteral("%1 MiB file; processor time %2 ms")
                   .arg(Number(double(QFileInfo(args.file).size()) / (1024 * 1024)), Number(Median(cpu)));
    } else if (args.figure == QLatin1String("form-load") || args.figure == QLatin1String("form-save")) {
        app = MakeApplication(argc, argv);
        FakeClock clock;
        FakePrompts prompts;
        AppContext context;
        context.exePath = QDir(work).filePath(QStringLiteral("Wall"));
        context.clock = &clock;
        context.prompts = &prompts;
        writeTestFile(QDir(work).filePath(QStringLiteral("Wall.ini")),
                      IniText(10000, QStringLiteral("Wall"), args.file).toUtf8());
        ProgramWindow form(context);
        // A load reads the file into the state and shows the window's part, as the start does.
        AppSettings defaults;
        defaults.placement = form.placement();
        if (args.figure == QLatin1String("form-load"))
            times = Time(args.repetitions, [&] { form.showSettings(form.state().loadSettings(defaults)); });
        else
            times = Time(args.repetitions, [&] { form.saveSettings(); });
        if (form.pictures().count() != 10000)
            return 3;
    } else if (args.figure == QLatin1String("list")) {
        app = MakeApplication(argc, argv);
        times = ListFigure(*app, args, note);
        longest = true;
    } else {
        std::fprintf(stderr, "unknown figure %s\n", qPrintable(args.figure));
        return 2;
    }

    QFile out(args.result);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return 2;
    for (double t : times)
        out.write(QByteArray::number(t, 'f', 3) + '\n');
    if (longest)
        out.write("longest\n");
    if (!note.isEmpty())
        out.write("note: " + note.toUtf8() + '\n');
    return 0;
}

// ---------------------------------------------------------------------------------------------------------------
// The tray at rest: the real program under Xvfb with a tray, 256 entries and rotation on.

struct TrayFigure
{
    double rssMiB = NaN;
    double hwmMiB = NaN;
    QString note;
};

double StatusMiB(const QByteArray& status, const char* key)
{
    for (const QByteArray& line : status.split('\n')) {
        if (line.startsWith(key)) {
            const QList<QByteArray> parts = line.simplified().split(' ');
            if (parts.size() >= 2)
                return parts[1].toDouble() / 1024.0;
        }
    }
    return NaN;
}

TrayFigure MeasureTray(const QString& picture, int restSeconds)
{
    TrayFigure figure;
    if (QStandardPaths::findExecutable(QStringLiteral("Xvfb")).isEmpty() ||
        QStandardPaths::findExecutable(QStringLiteral("trayer")).isEmpty()) {
        figure.note = QStringLiteral("skipped: Xvfb or trayer missing");
        return figure;
    }
    XvfbServer server(QStringLiteral("1920x1080x24"));
    if (!server.start()) {
        figure.note = QStringLiteral("skipped: Xvfb did not start");
        return figure;
    }
    TrayHost tray(server.environment());
    tray.start();
    E2eProgram program(server.environment());
    program.install(QStringLiteral("Wall"));
    QString text = IniText(TrayEntries, QStringLiteral("Wall"), picture);
    text.replace(QStringLiteral("Actif=0"), QStringLiteral("Actif=1"));
    writeTestFile(program.path(QStringLiteral("Wall.ini")), text.toUtf8());
    QProcess* process = program.start(QStringLiteral("Wall"));
    if (process->state() != QProcess::Running) {
        figure.note = QStringLiteral("skipped: the program did not start");
        return figure;
    }
    const qint64 pid = process->processId();
    QThread::sleep(unsigned(restSeconds));
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (process->state() == QProcess::Running && status.open(QIODevice::ReadOnly)) {
        const QByteArray data = status.readAll();
        figure.rssMiB = StatusMiB(data, "VmRSS:");
        figure.hwmMiB = StatusMiB(data, "VmHWM:");
        figure.note =
            QStringLiteral("VmRSS after %1 s; peak (VmHWM) %2 MiB").arg(restSeconds).arg(Number(figure.hwmMiB));
    } else {
        figure.note = QStringLiteral("the program ended before it was measured");
    }
    process->terminate();
    if (!process->waitForFinished(5000))
        process->kill();
    process->waitForFinished(2000);
    return figure;
}

// ---------------------------------------------------------------------------------------------------------------
// The apply from the outside: the real program on Xvfb with a tray, rotation on with a period of 0 over copies of
// one picture, timed by the rewrites of its wallpaper file; the root setters hsetroot and feh on the same server.

struct ApplyFigure
{
    double ms = NaN;      // median time between two rewrites of the wallpaper file, less the 100 ms tick
    double peakMiB = NaN; // the program's VmHWM after the rotations
    Measure hsetroot;
    Measure feh;
    QString note;
};

// The main window's timer ticks every 100 ms; with a period of 0 every tick starts the next step, and the timer
// starts again when the step ends.
constexpr double RotationTickMs = 100;

// Waits for the wallpaper file to be replaced (QSaveFile renames its temporary file over it) and gives the
// monotonic time of each replacement in ms; fewer than count when timeoutMs passes first.
std::vector<double> Rewrites(const QString& folder, const QString& name, int count, int timeoutMs)
{
    std::vector<double> times;
    const int watch = inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
    if (watch < 0)
        return times;
    const QByteArray wanted = QFile::encodeName(name);
    if (inotify_add_watch(watch, QFile::encodeName(folder).constData(), IN_MOVED_TO | IN_CLOSE_WRITE) < 0) {
        ::close(watch);
        return times;
    }
    QElapsedTimer clock;
    clock.start();
    alignas(inotify_event) char buffer[4096];
    while (int(times.size()) < count && clock.elapsed() < timeoutMs) {
        pollfd ready{watch, POLLIN, 0};
        if (poll(&ready, 1, int(std::max<qint64>(1, timeoutMs - clock.elapsed()))) <= 0)
            continue;
        const double at = double(clock.nsecsElapsed()) / 1e6;
        const ssize_t length = ::read(watch, buffer, sizeof buffer);
        for (ssize_t offset = 0; offset < length;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + offset);
            if (event->len > 0 && wanted == event->name)
                times.push_back(at);
            offset += ssize_t(sizeof(inotify_event) + event->len);
        }
    }
    ::close(watch);
    return times;
}

// A root setter run on the server repetitions times, each a whole process (start, decode, scale, set the root).
Measure Peer(const QString& program, const QStringList& args, const QProcessEnvironment& env, int repetitions)
{
    if (QStandardPaths::findExecutable(program).isEmpty())
        return {};
    Measure m;
    std::vector<double> times;
    for (int i = 0; i < repetitions; ++i) {
        const ChildRun run = Run(program, args, env);
        if (!run.ok)
            return {};
        times.push_back(run.wallMs);
        m.peakMiB = std::isnan(m.peakMiB) ? run.peakMiB : std::max(m.peakMiB, run.peakMiB);
    }
    m.ms = Median(times);
    return m;
}

// monitors: none for one monitor showing the whole screen.
ApplyFigure MeasureApply(const QString& picture, const QSize& screen, int rotations, int repetitions,
                         const QList<QRect>& monitors = {})
{
    ApplyFigure figure;
    if (QStandardPaths::findExecutable(QStringLiteral("Xvfb")).isEmpty() ||
        QStandardPaths::findExecutable(QStringLiteral("trayer")).isEmpty()) {
        figure.note = QStringLiteral("skipped: Xvfb or trayer missing");
        return figure;
    }
    XvfbServer server(QStringLiteral("%1x%2x24").arg(screen.width()).arg(screen.height()));
    if (!server.start()) {
        figure.note = QStringLiteral("skipped: Xvfb did not start");
        return figure;
    }
    if (!monitors.isEmpty() && !server.setMonitors(monitors)) {
        figure.note = QStringLiteral("skipped: xrandr could not make the monitors");
        return figure;
    }
    // In the tray, as a rotating program lives: the main window and its preview stay hidden.
    TrayHost tray(server.environment());
    tray.start();
    E2eProgram program(server.environment());
    program.install(QStringLiteral("Wall"));
    // Copies of the one picture, so that every step reads a file of its own.
    constexpr int Copies = 3;
    QString text = QStringLiteral("[Wall]\nTime=0\nActif=1\nIndex=0\n[FileList]\n");
    for (int i = 1; i <= Copies; ++i) {
        const QString copy = program.path(QStringLiteral("copy%1.%2").arg(i).arg(QFileInfo(picture).suffix()));
        QFile::copy(picture, copy);
        text += QStringLiteral("%1=%2\n").arg(i).arg(copy);
    }
    writeTestFile(program.path(QStringLiteral("Wall.ini")), text.toUtf8());
    QProcess* process = program.start(QStringLiteral("Wall"));
    if (process->state() != QProcess::Running) {
        figure.note = QStringLiteral("skipped: the program did not start");
        return figure;
    }
    // The first two steps allocate what the program keeps between steps: left out.
    constexpr int WarmUp = 2;
    const std::vector<double> times =
        Rewrites(program.folder(), QStringLiteral("Wall.bmp"), WarmUp + rotations + 1, 30000 + 5000 * rotations);
    std::vector<double> steps;
    for (size_t i = WarmUp + 1; i < times.size(); ++i)
        steps.push_back(times[i] - times[i - 1] - RotationTickMs);
    QFile status(QStringLiteral("/proc/%1/status").arg(process->processId()));
    if (process->state() == QProcess::Running && status.open(QIODevice::ReadOnly))
        figure.peakMiB = StatusMiB(status.readAll(), "VmHWM:");
    process->kill();
    process->waitForFinished(5000);
    if (int(steps.size()) < rotations) {
        figure.note = QStringLiteral("only %1 rewrites of the wallpaper file").arg(times.size());
        return figure;
    }
    figure.ms = Median(steps);
    figure.note = QStringLiteral("%1 steps, %2 to %3 ms")
                      .arg(steps.size())
                      .arg(Number(*std::min_element(steps.begin(), steps.end())),
                           Number(*std::max_element(steps.begin(), steps.end())));

    QProcessEnvironment env = program.environment();
    figure.hsetroot = Peer(QStringLiteral("hsetroot"), {QStringLiteral("-full"), picture}, env, repetitions);
    figure.feh = Peer(QStringLiteral("feh"), {QStringLiteral("--bg-max"), picture}, env, repetitions);
    return figure;
}

// ---------------------------------------------------------------------------------------------------------------
// The table

struct Row
{
    QString figure;
    QString picture;
    Measure ours;
    Measure djpeg;
    QString target;
    std::optional<bool> met;
};

QString Ratio(const Row& row)
{
    if (std::isnan(row.ours.ms) || std::isnan(row.djpeg.ms) || row.djpeg.ms <= 0)
        return QStringLiteral("—");
    return QString::number(row.ours.ms / row.djpeg.ms, 'f', 2);
}

void PrintTable(const std::vector<Row>& rows)
{
    std::printf("| figure | picture | our median ms | djpeg median ms | ratio | our peak MiB | djpeg peak MiB | "
                "target | met |\n");
    std::printf("|---|---|---:|---:|---:|---:|---:|---|---|\n");
    for (const Row& row : rows) {
        const QString met = row.met ? (*row.met ? QStringLiteral("yes") : QStringLiteral("no")) : QStringLiteral("—");
        std::printf("| %s | %s | %s | %s | %s | %s | %s | %s | %s |\n", qPrintable(row.figure), qPrintable(row.picture),
                    qPrintable(Number(row.ours.ms)), qPrintable(Number(row.djpeg.ms)), qPrintable(Ratio(row)),
                    qPrintable(Number(row.ours.peakMiB)), qPrintable(Number(row.djpeg.peakMiB)), qPrintable(row.target),
                    qPrintable(met));
    }
    bool anyNote = false;
    for (const Row& row : rows) {
        if (row.ours.note.isEmpty())
            continue;
        if (!anyNote)
            std::printf("\nNotes:\n");
        anyNote = true;
        std::printf("- %s, %s: %s\n", qPrintable(row.figure), qPrintable(row.picture), qPrintable(row.ours.note));
    }
    if (g_traceRefused)
        std::printf("\nTracing was refused: some peaks are ru_maxrss, which also counts this program's own memory.\n");
    std::fflush(stdout);
}

struct ApplyRow
{
    QSize screen;
    // The monitors when there are several, as "1920 × 1080 + 2560 × 1440"; empty: one, the whole screen.
    QString monitors;
    QString picture;
    ApplyFigure figure;
    Measure djpeg;
    QString target;
    std::optional<bool> met;
};

void PrintApplyTable(const std::vector<ApplyRow>& rows)
{
    if (rows.empty())
        return;
    std::printf("\nThe apply from the outside (the program on Xvfb, rotation with a period of 0; root setters on the "
                "same server):\n\n");
    std::printf("| screen | picture | ours ms | ÷ djpeg | our peak MiB | hsetroot ms | feh ms | hsetroot, feh peak MiB "
                "| target | met |\n");
    std::printf("|---|---|---:|---:|---:|---:|---:|---:|---|---|\n");
    for (const ApplyRow& row : rows) {
        const QString ratio = std::isnan(row.figure.ms) || std::isnan(row.djpeg.ms)
                                  ? QStringLiteral("—")
                                  : QString::number(row.figure.ms / row.djpeg.ms, 'f', 2) + QStringLiteral("×");
        const QString met = row.met ? (*row.met ? QStringLiteral("yes") : QStringLiteral("no")) : QStringLiteral("—");
        const QString screen = row.monitors.isEmpty()
                                   ? QStringLiteral("%1 × %2").arg(row.screen.width()).arg(row.screen.height())
                                   : row.monitors;
        std::printf("| %s | %s | %s | %s | %s | %s | %s | %s, %s | %s | %s |\n", qPrintable(screen),
                    qPrintable(row.picture), qPrintable(Number(row.figure.ms)), qPrintable(ratio),
                    qPrintable(Number(row.figure.peakMiB)), qPrintable(Number(row.figure.hsetroot.ms)),
                    qPrintable(Number(row.figure.feh.ms)), qPrintable(Number(row.figure.hsetroot.peakMiB)),
                    qPrintable(Number(row.figure.feh.peakMiB)), qPrintable(row.target), qPrintable(met));
    }
    std::printf("\nNotes:\n");
    for (const ApplyRow& row : rows) {
        const QString screen = row.monitors.isEmpty()
                                   ? QStringLiteral("%1 × %2").arg(row.screen.width()).arg(row.screen.height())
                                   : row.monitors;
        std::printf("- %s, %s: %s\n", qPrintable(screen), qPrintable(row.picture), qPrintable(row.figure.note));
    }
    std::fflush(stdout);
}

struct Options
{
    bool small = false;
    bool tray = true;
    int repetitions = 5;
    // Figure groups to run (compose, diapo, thumbnail, vignette, settings, list, reference, tray, apply, wakeups);
    // empty: all.
    QStringList only;

    bool Runs(const QString& group) const { return only.isEmpty() || only.contains(group); }
};

int RunParent(int argc, char** argv, const Options& options)
{
    QCoreApplication app(argc, argv);
    const QString self = QCoreApplication::applicationFilePath();
    QTemporaryDir dir;
    if (!dir.isValid()) {
        std::fprintf(stderr, "no temporary folder\n");
        return 2;
    }
    std::fprintf(stderr, "Making the pictures in %s...\n", qPrintable(dir.path()));
    const std::vector<Picture> pictures = MakePictures(dir.path(), options.small);
    const bool haveDjpeg = !QStandardPaths::findExecutable(QStringLiteral("djpeg")).isEmpty();
    if (!haveDjpeg)
        std::fprintf(stderr, "djpeg not found (package libjpeg-turbo-progs): its columns stay empty\n");
    const int reps = options.repetitions;

    // djpeg on every JPEG, full and at 1/8.
    std::vector<Measure> djpegFull(pictures.size());
    std::vector<Measure> djpegEighth(pictures.size());
    for (size_t i = 0; i < pictures.size(); ++i) {
        if (!pictures[i].jpeg || !haveDjpeg)
            continue;
        std::fprintf(stderr, "djpeg %s...\n", qPrintable(pictures[i].label));
        djpegFull[i] = Djpeg(pictures[i].path, false, reps);
        djpegEighth[i] = Djpeg(pictures[i].path, true, reps);
    }

    std::vector<Row> rows;
    const Picture& largest = pictures.front();
    auto ours = [&](const QString& figure, const Picture& picture) {
        std::fprintf(stderr, "%s %s...\n", qPrintable(figure), qPrintable(picture.label));
        return Figure(self, dir.path(), figure, picture.path, reps, options.small);
    };
    auto within = [](const Measure& ours, const Measure& theirs, double factor) -> std::optional<bool> {
        if (std::isnan(ours.ms) || std::isnan(theirs.ms))
            return std::nullopt;
        return ours.ms <= factor * theirs.ms;
    };

    // (1) and (2): against djpeg's full decode; the 24 MP JPEG also within 48 MiB.
    for (const auto& [figure, name] : {std::pair{QStringLiteral("compose"), QStringLiteral("(1) wallpaper")},
                                       std::pair{QStringLiteral("diapo"), QStringLiteral("(2) slide panel")}}) {
        if (!options.Runs(figure))
            continue;
        for (size_t i = 0; i < pictures.size(); ++i) {
            Row row{name, pictures[i].label, ours(figure, pictures[i]), djpegFull[i], QStringLiteral("—"), {}};
            if (pictures[i].jpeg) {
                row.target = QStringLiteral("≤ 0.8× djpeg");
                row.met = within(row.ours, row.djpeg, 0.8);
                if (i == 0) {
                    row.target += QStringLiteral(", peak < 48 MiB");
                    if (row.met)
                        row.met = *row.met && row.ours.peakMiB < 48;
                }
            }
            rows.push_back(row);
        }
    }
    // (3) against djpeg -scale 1/8.
    for (size_t i = 0; i < pictures.size() && options.Runs(QStringLiteral("thumbnail")); ++i) {
        Row row{QStringLiteral("(3) thumbnail"),
                pictures[i].label,
                ours(QStringLiteral("thumbnail"), pictures[i]),
                djpegEighth[i],
                QStringLiteral("—"),
                {}};
        if (pictures[i].jpeg) {
            row.target = QStringLiteral("≤ 1.5× djpeg 1/8");
            row.met = within(row.ours, row.djpeg, 1.5);
        }
        rows.push_back(row);
    }
    // (4) against djpeg's full decode, within 80 MiB; the bitmap below the largest JPEG.
    std::optional<Measure> largestPreview;
    for (size_t i = 0; i < pictures.size() && options.Runs(QStringLiteral("vignette")); ++i) {
        Row row{QStringLiteral("(4) preview"),
                pictures[i].label,
                ours(QStringLiteral("vignette"), pictures[i]),
                djpegFull[i],
                QStringLiteral("—"),
                {}};
        if (pictures[i].jpeg) {
            if (!largestPreview)
                largestPreview = row.ours;
            row.target = QStringLiteral("≤ 1.2× djpeg, peak < 80 MiB");
            row.met = within(row.ours, row.djpeg, 1.2);
            if (row.met)
                row.met = *row.met && row.ours.peakMiB < 80;
        } else if (largestPreview) {
            row.target = QStringLiteral("below the JPEG, peak < 80 MiB");
            if (!std::isnan(row.ours.ms) && !std::isnan(largestPreview->ms))
                row.met = row.ours.ms < largestPreview->ms && row.ours.peakMiB < 80;
        }
        rows.push_back(row);
    }
    // (5) 10 000 entries, the list pointing at the screen-size JPEG.
    const Picture& screen = pictures[2];
    for (const auto& [figure, name] : {std::pair{QStringLiteral("ini-load"), QStringLiteral("(5) IniFile read")},
                                       std::pair{QStringLiteral("ini-save"), QStringLiteral("(5) IniFile rewrite")},
                                       std::pair{QStringLiteral("form-load"), QStringLiteral("(5) loadSettings")},
                                       std::pair{QStringLiteral("form-save"), QStringLiteral("(5) saveSettings")}}) {
        if (!options.Runs(QStringLiteral("settings")))
            break;
        Row row{name, QStringLiteral("10 000 entries"), ours(figure, screen), {}, QStringLiteral("< 50 ms"), {}};
        if (!std::isnan(row.ours.ms))
            row.met = row.ours.ms < 50;
        rows.push_back(row);
    }
    // (5) the long list: the parser alone, each under 2 s, and its peak under three times the file's size plus
    // 40 MiB.
    if (options.Runs(QStringLiteral("settings"))) {
        const int entries = options.small ? LongListEntriesSmall : LongListEntries;
        const QString longIni = QDir(dir.path()).filePath(QStringLiteral("long.ini"));
        if (!WriteLongIni(longIni, entries)) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(longIni));
            return 2;
        }
        const double fileMiB = double(QFileInfo(longIni).size()) / (1024 * 1024);
        const double peakLimit = 3 * fileMiB + 40;
        for (const auto& [figure, name] :
             {std::pair{QStringLiteral("ini-load-long"), QStringLiteral("(5) IniFile read, long list")},
              std::pair{QStringLiteral("ini-save-long"), QStringLiteral("(5) IniFile rewrite, long list")}}) {
            std::fprintf(stderr, "%s...\n", qPrintable(figure));
            Row row{name,
                    QStringLiteral("%1 entries").arg(Grouped(entries)),
                    Figure(self, dir.path(), figure, longIni, std::min(reps, 3), options.small),
                    {},
                    QStringLiteral("< 2000 ms, peak < %1 MiB").arg(Number(peakLimit)),
                    {}};
            if (!std::isnan(row.ours.ms))
                row.met = row.ours.ms < 2000 && row.ours.peakMiB < peakLimit;
            rows.push_back(row);
        }
    }
    // (6) longest event, shown in the time column.
    if (options.Runs(QStringLiteral("list"))) {
        Row row{QStringLiteral("(6) list longest event"),
                QStringLiteral("%1 entries, %2 and %3").arg(ListEntries).arg(largest.label, pictures[1].label),
                ours(QStringLiteral("list"), largest),
                {},
                QStringLiteral("no event > 50 ms"),
                {}};
        if (!std::isnan(row.ours.ms))
            row.met = row.ours.ms <= 50;
        rows.push_back(row);
    }
    // Reference points: this program doing nothing (its libraries alone), a bare offscreen Qt application, and
    // djpeg's start-up.
    if (options.Runs(QStringLiteral("reference"))) {
        rows.push_back({QStringLiteral("reference: bench process, idle"),
                        QStringLiteral("—"),
                        ours(QStringLiteral("idle"), screen),
                        {},
                        QStringLiteral("—"),
                        {}});
        rows.back().ours.ms = NaN;
        rows.push_back({QStringLiteral("reference: offscreen QApplication"),
                        QStringLiteral("—"),
                        ours(QStringLiteral("qt"), screen),
                        {},
                        QStringLiteral("—"),
                        {}});
        rows.back().ours.ms = NaN;
        if (haveDjpeg) {
            const QString tiny = QDir(dir.path()).filePath(QStringLiteral("tiny.jpg"));
            writeTestFile(tiny, JpegTestFiles::SyntheticJpeg(16, 16));
            rows.push_back({QStringLiteral("reference: djpeg start-up"),
                            QStringLiteral("JPEG 16×16"),
                            {},
                            Djpeg(tiny, false, reps),
                            QStringLiteral("—"),
                            {}});
        }
    }
    if (options.tray && options.Runs(QStringLiteral("tray"))) {
        std::fprintf(stderr, "tray at rest (10 s)...\n");
        const TrayFigure tray = MeasureTray(largest.path, 10);
        Row row{QStringLiteral("tray at rest, rotation on"),
                QStringLiteral("%1 entries of %2").arg(TrayEntries).arg(largest.label),
                {},
                {},
                QStringLiteral("RSS < 80 MiB"),
                {}};
        row.ours.peakMiB = tray.rssMiB;
        row.ours.note = tray.note;
        if (!std::isnan(tray.rssMiB))
            row.met = tray.rssMiB < 80;
        rows.push_back(row);
    }
    PrintTable(rows);

    // The apply from the outside, at both screen sizes: the largest JPEG against djpeg's full decode of it and
    // against the root setters; the BMP of the same picture must be faster than the JPEG.
    std::vector<ApplyRow> applyRows;
    if (options.Runs(QStringLiteral("apply"))) {
        const Picture& bmp = pictures.back();
        // The same photo coded progressively: libjpeg must then hold every coefficient of the picture while it
        // decodes, so its peak target is those arrays (4:2:0: a luma block per 8×8 pixels, a block of each chroma
        // per 16×16, whole MCUs, 128 bytes a block) plus what a baseline picture may take above them.
        const QSize largestSize = options.small ? QSize(600, 400) : QSize(6000, 4000);
        Picture progressive{
            QStringLiteral("JPEG q90 progressive %1×%2").arg(largestSize.width()).arg(largestSize.height()),
            QDir(dir.path()).filePath(QStringLiteral("progressive.jpg")), true};
        JpegTestFiles::Options progressiveOptions;
        progressiveOptions.progressive = true;
        const bool haveProgressive = writeTestFile(
            progressive.path,
            JpegTestFiles::Encode(JpegTestFiles::SyntheticPhoto(largestSize.width(), largestSize.height()),
                                  progressiveOptions));
        const qint64 mcuColumns = (largestSize.width() + 15) / 16;
        const qint64 mcuRows = (largestSize.height() + 15) / 16;
        const double coefficientsMiB = double(mcuColumns * mcuRows * 6 * 128) / (1024.0 * 1024.0);
        const std::vector<std::pair<QSize, double>> screens =
            options.small ? std::vector<std::pair<QSize, double>>{{QSize(320, 200), 1.2}}
                          : std::vector<std::pair<QSize, double>>{{QSize(1920, 1080), 1.2}, {QSize(3840, 2160), 1.5}};
        const int rotations = options.small ? 3 : 10;
        for (const auto& [size, factor] : screens) {
            std::fprintf(stderr, "apply on %dx%d, %s...\n", size.width(), size.height(), qPrintable(largest.label));
            ApplyRow jpeg{size, {}, largest.label, MeasureApply(largest.path, size, rotations, reps), djpegFull.front(),
                          {},   {}};
            jpeg.target = QStringLiteral("≤ %1× djpeg, below both peers, peak < 80 MiB").arg(factor);
            if (!std::isnan(jpeg.figure.ms) && !std::isnan(jpeg.djpeg.ms)) {
                const auto below = [&](const Measure& peer) { return std::isnan(peer.ms) || jpeg.figure.ms < peer.ms; };
                jpeg.met = jpeg.figure.ms <= factor * jpeg.djpeg.ms && below(jpeg.figure.hsetroot) &&
                           below(jpeg.figure.feh) && jpeg.figure.peakMiB < 80;
            }
            std::fprintf(stderr, "apply on %dx%d, %s...\n", size.width(), size.height(), qPrintable(bmp.label));
            ApplyRow bitmap{size, {}, bmp.label, MeasureApply(bmp.path, size, rotations, reps), {}, {}, {}};
            bitmap.target = QStringLiteral("below the JPEG, peak < 80 MiB");
            if (!std::isnan(bitmap.figure.ms) && !std::isnan(jpeg.figure.ms))
                bitmap.met = bitmap.figure.ms < jpeg.figure.ms && bitmap.figure.peakMiB < 80;
            applyRows.push_back(jpeg);
            applyRows.push_back(bitmap);
            if (haveProgressive) {
                std::fprintf(stderr, "apply on %dx%d, %s...\n", size.width(), size.height(),
                             qPrintable(progressive.label));
                ApplyRow coded{size, {}, progressive.label, MeasureApply(progressive.path, size, rotations, reps), {},
                               {},   {}};
                const double limit = coefficientsMiB + 48;
                coded.target = QStringLiteral("peak < coefficients (%1 MiB) + 48 MiB").arg(coefficientsMiB, 0, 'f', 1);
                if (!std::isnan(coded.figure.peakMiB))
                    coded.met = coded.figure.peakMiB < limit;
                applyRows.push_back(coded);
            }
        }
        // Two monitors side by side, each with its own fit: under twice the time of the first (1920 × 1080) alone.
        if (!options.small && !applyRows.empty()) {
            const QList<QRect> monitors{QRect(0, 0, 1920, 1080), QRect(1920, 0, 2560, 1440)};
            const QSize size(4480, 1440);
            std::fprintf(stderr, "apply on 1920x1080 + 2560x1440, %s...\n", qPrintable(largest.label));
            ApplyRow two{size,
                         QStringLiteral("1920 × 1080 + 2560 × 1440"),
                         largest.label,
                         MeasureApply(largest.path, size, rotations, reps, monitors),
                         djpegFull.front(),
                         QStringLiteral("< 2× one monitor of 1920 × 1080"),
                         {}};
            const ApplyFigure& one = applyRows.front().figure;
            if (!std::isnan(two.figure.ms) && !std::isnan(one.ms))
                two.met = two.figure.ms < 2 * one.ms;
            applyRows.push_back(two);
        }
    }
    PrintApplyTable(applyRows);

    // Wake-ups at rest, 30 s in each state a user leaves the program in.
    if (options.tray && options.Runs(QStringLiteral("wakeups")))
        PrintWakeupTable(MeasureWakeups(30));
    return 0;
}

void Usage()
{
    std::fprintf(stderr, "usage: quorvelle_bench [--small] [--reps N] [--no-tray] [--tray] [--only group,...]\n"
                         "groups: compose diapo thumbnail vignette settings list reference tray apply wakeups\n");
}

} // namespace

int main(int argc, char** argv)
{
    Options options;
    ChildArgs child;
    bool trayGiven = false;
    for (int i = 1; i < argc; ++i) {
        const QString arg = QString::fromLocal8Bit(argv[i]);
        const bool hasValue = i + 1 < argc;
        if (arg == QLatin1String("--small")) {
            options.small = true;
            child.small = true;
        } else if (arg == QLatin1String("--no-tray")) {
            options.tray = false;
            trayGiven = true;
        } else if (arg == QLatin1String("--tray")) {
            options.tray = true;
            trayGiven = true;
        } else if (arg == QLatin1String("--reps") && hasValue) {
            options.repetitions = std::max(1, QString::fromLocal8Bit(argv[++i]).toInt());
            child.repetitions = options.repetitions;
        } else if (arg == QLatin1String("--only") && hasValue) {
            options.only = QString::fromLocal8Bit(argv[++i]).split(QLatin1Char(','), Qt::SkipEmptyParts);
        } else if (arg == QLatin1String("--figure") && hasValue) {
            child.figure = QString::fromLocal8Bit(argv[++i]);
        } else if (arg == QLatin1String("--file") && hasValue) {
            child.file = QString::fromLocal8Bit(argv[++i]);
        } else if (arg == QLatin1String("--work") && hasValue) {
            child.work = QString::fromLocal8Bit(argv[++i]);
        } else if (arg == QLatin1String("--result") && hasValue) {
            child.result = QString::fromLocal8Bit(argv[++i]);
        } else {
            Usage();
            return 2;
        }
    }
    if (!child.figure.isEmpty())
        return RunChild(argc, argv, child);
    // The quick run (CI) leaves out the tray, which needs ten seconds of rest, unless asked for.
    if (options.small && !trayGiven)
        options.tray = false;
    if (options.small && options.repetitions == 5)
        options.repetitions = 3;
    return RunParent(argc, argv, options);
}
