// Every glyph of the icon set draws, in the colour it is given and inside its square, and every
// icon name the screens ask for exists (an unknown name would draw nothing, silently).

#include "test_environment.h"
#include "widgets/app_icon_glyphs.h"

#include <QDirIterator>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QRegularExpression>
#include <QPainter>
#include <QTest>

namespace {

constexpr int kIconSide = 48; // large enough that thin strokes cover whole pixels

QImage paintGlyph(const QString &name, const QColor &colour, QSize canvas = {kIconSide, kIconSide})
{
    QImage image(canvas, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    tavrine::paintAppIcon(painter, canvas, name, colour);
    return image;
}

int opaquePixels(const QImage &image)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            count += qAlpha(image.pixel(x, y)) == 255 ? 1 : 0;
    return count;
}

} // namespace

class AppIconTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void glyphDrawsInItsColour_data();
    void glyphDrawsInItsColour();
    void everyIconNameInTheScreensExists();
    void checkCircleIsFilledWithTheMarkCutOut();
    void unknownNameDrawsNothing();
    void glyphIsCentredInAWideItem();
};

void AppIconTest::glyphDrawsInItsColour_data()
{
    QTest::addColumn<QString>("name");
    for (const QString &name : tavrine::appIconNames())
        QTest::addRow("%s", qPrintable(name)) << name;
}

// Icon names appear in QML as string literals on lines that set an icon ("iconName:", "icon:",
// or "name:" of an AppIcon), also inside conditional expressions.
void AppIconTest::everyIconNameInTheScreensExists()
{
    static const QRegularExpression kIconLine(QStringLiteral("(?:\\b(?:iconName|icon|prefixIcon)|^\\s*name)\\s*:"));
    static const QRegularExpression kLiteral(QStringLiteral("\"([a-z0-9-]+)\""));
    int checked = 0;
    QDirIterator files(QStringLiteral(QML_SOURCE_DIR), {QStringLiteral("*.qml")}, QDir::Files,
                       QDirIterator::Subdirectories);
    while (files.hasNext()) {
        QFile file(files.next());
        QVERIFY(file.open(QIODevice::ReadOnly | QIODevice::Text));
        int lineNumber = 0;
        while (!file.atEnd()) {
            const QString line = QString::fromUtf8(file.readLine());
            ++lineNumber;
            if (!kIconLine.match(line).hasMatch())
                continue;
            for (auto it = kLiteral.globalMatch(line); it.hasNext();) {
                const QString name = it.next().captured(1);
                QVERIFY2(tavrine::isKnownAppIcon(name),
                         qPrintable(QStringLiteral("%1:%2 asks for \"%3\"").arg(file.fileName()).arg(lineNumber).arg(name)));
                ++checked;
            }
        }
    }
    QVERIFY2(checked > 10, "the screens' icon names were found");
}

void AppIconTest::glyphDrawsInItsColour()
{
    QFETCH(QString, name);
    QVERIFY(tavrine::isKnownAppIcon(name));
    const QColor colour(0x16, 0x3F, 0x8F);
    const QImage image = paintGlyph(name, colour);
    QVERIFY2(opaquePixels(image) > 40, "the glyph draws a visible shape");
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor p = image.pixelColor(x, y);
            if (p.alpha() == 255)
                QCOMPARE(p.rgb(), colour.rgb());
        }
    }
}

void AppIconTest::checkCircleIsFilledWithTheMarkCutOut()
{
    const QImage image = paintGlyph(QStringLiteral("check-circle"), Qt::black);
    // Grid (12, 6) is inside the disc, above the mark; grid (10.5, 15.5) is the mark's corner.
    const qreal scale = kIconSide / 24.0;
    QCOMPARE(qAlpha(image.pixel(int(12 * scale), int(6 * scale))), 255);
    QCOMPARE(qAlpha(image.pixel(int(10.5 * scale), int(15.5 * scale) - 1)), 0);
}

void AppIconTest::unknownNameDrawsNothing()
{
    QVERIFY(!tavrine::isKnownAppIcon(u"no-such-icon"));
    QCOMPARE(opaquePixels(paintGlyph(QStringLiteral("no-such-icon"), Qt::black)), 0);
}

void AppIconTest::glyphIsCentredInAWideItem()
{
    // A 96 x 48 item draws the 48 x 48 glyph in its middle third and nothing at the sides.
    const QImage image = paintGlyph(QStringLiteral("close"), Qt::black, {2 * kIconSide, kIconSide});
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < kIconSide / 2; ++x) {
            QCOMPARE(qAlpha(image.pixel(x, y)), 0);
            QCOMPARE(qAlpha(image.pixel(image.width() - 1 - x, y)), 0);
        }
    }
    QVERIFY(opaquePixels(image) > 40);
}

TAVRINE_TEST_MAIN(AppIconTest, QGuiApplication)
#include "tst_app_icon.moc"
