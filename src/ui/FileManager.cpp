#include "FileManager.h"

#include "platform/FileAccess.h"

#include <QFile>
#include <QLocale>
#include <QMimeDatabase>

#include <cmath>
#include <cstdio>

namespace {

// The decimal digits of a non-negative value rounded half away from zero to `decimals` places, after first
// taking the value to 18 significant digits. The result is the whole number value * 10^decimals, as digits
// without leading zeros ("0" for zero).
QString RoundedDigits(long double value, int decimals)
{
    char buffer[64];
    // "d.ddddddddddddddddde+x": 18 significant digits, from the exact binary value.
    std::snprintf(buffer, sizeof buffer, "%.17Le", value);
    const QByteArray text(buffer);
    const qsizetype e = text.indexOf('e');
    QByteArray digits = text.left(1) + text.mid(2, e - 2);
    const int exponent = text.mid(e + 1).toInt();
    // value = digits * 10^(exponent - 17); scaled by 10^decimals.
    const int shift = exponent - 17 + decimals;
    QByteArray whole;
    if (shift >= 0) {
        whole = digits + QByteArray(shift, '0');
    } else {
        const qsizetype keep = digits.size() + shift;
        whole = keep > 0 ? digits.left(keep) : QByteArray("0");
        const char next = keep >= 0 ? digits.at(keep) : '0';
        if (next >= '5') {
            // Add one, carrying to the left.
            qsizetype i = whole.size() - 1;
            while (i >= 0 && whole[i] == '9')
                whole[i--] = '0';
            if (i >= 0)
                whole[i] = char(whole[i] + 1);
            else
                whole.prepend('1');
        }
    }
    while (whole.size() > 1 && whole.startsWith('0'))
        whole.remove(0, 1);
    return QString::fromLatin1(whole);
}

// The integer digits grouped by three with the locale's group separator.
QString Grouped(const QString& digits, const QString& separator)
{
    QString out;
    const qsizetype n = digits.size();
    for (qsizetype i = 0; i < n; ++i) {
        if (i > 0 && (n - i) % 3 == 0)
            out += separator;
        out += digits.at(i);
    }
    return out;
}

} // namespace

QString FormatFileSize(long double size)
{
    // The digit exponent: the smallest i with size < 10^(i+1), at most 12.
    int i = 0;
    long double bound = 10;
    while (i < 12 && !(size < bound)) {
        ++i;
        bound *= 10;
    }
    const int k = i / 3;
    const int decimals = i % 3 == 2 ? 1 : 2;
    // Dividing by a power of two is exact, so the rounding below works on the true quotient.
    const long double value = std::ldexp(size, -10 * k);
    const QLocale locale;
    if (std::isnan(value))
        return QStringLiteral("NAN") + SizeUnits[k];
    if (std::isinf(value))
        return (value < 0 ? QStringLiteral("-INF") : QStringLiteral("INF")) + SizeUnits[k];

    QString digits = RoundedDigits(std::fabs(value), decimals);
    const bool negative = value < 0 && digits != QStringLiteral("0");
    if (digits.size() <= decimals)
        digits = digits.rightJustified(decimals + 1, u'0');
    const QString integerPart = Grouped(digits.left(digits.size() - decimals), locale.groupSeparator());
    QString text = integerPart + locale.decimalPoint() + digits.right(decimals);
    if (negative)
        text.prepend(u'-');
    return text + SizeUnits[k];
}

qint64 GetFileSize(const QString& path)
{
    if (path.isEmpty())
        return -1;
    const std::optional<FileAccess::Info> info = FileAccess::Stat(path);
    return info ? info->size : -1;
}

QDateTime GetFileDate(const QString& path)
{
    if (path.isEmpty())
        return {};
    const std::optional<FileAccess::Info> info = FileAccess::Stat(path);
    if (!info)
        return {};
    const QDateTime written = info->modified.toLocalTime();
    if (!written.isValid())
        return {};
    // The time as the packed file-date format keeps it: whole seconds, even ones only.
    const QTime time = written.time();
    return QDateTime(written.date(), QTime(time.hour(), time.minute(), time.second() & ~1));
}

QIcon SmallIconFor(const QString& path)
{
    if (path.isEmpty())
        return {};
    const QMimeDatabase database;
    // The content is read only from a regular file, opened without blocking; anything else is known by its name.
    QFile file;
    const QMimeType type = FileAccess::OpenRegular(path, file)
                               ? database.mimeTypeForFileNameAndData(path, &file)
                               : database.mimeTypeForFile(path, QMimeDatabase::MatchExtension);
    if (!type.isValid())
        return {};
    return QIcon::fromTheme(type.iconName(), QIcon::fromTheme(type.genericIconName()));
}
