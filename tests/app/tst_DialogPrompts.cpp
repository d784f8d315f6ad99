#include "app/DialogPrompts.h"

#include <QTest>

class tst_DialogPrompts : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void nameFilters()
    {
        const QStringList filters = DialogPrompts::NameFilters(
            QStringLiteral("Tout (*.jpg;*.jpeg;*.bmp)|*.jpg;*.jpeg;*.bmp|Bitmaps (*.bmp)|*.bmp"));
        QCOMPARE(filters, (QStringList{"Tout (*.jpg;*.jpeg;*.bmp) (*.jpg *.JPG *.jpeg *.JPEG *.bmp *.BMP)",
                                       "Bitmaps (*.bmp) (*.bmp *.BMP)"}));
    }
};

QTEST_MAIN(tst_DialogPrompts)
#include "tst_DialogPrompts.moc"
