// The logo mark: bracket geometry and dot at size 100, and the item at size 26 drawing its
// brackets past its own square instead of cutting them off.

#include "test_environment.h"

#include "widgets/tavrine_logo.h"
#include "widgets/tavrine_logo_item.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QQuickWindow>
#include <QTest>

#include <cmath>

using namespace tavrine;

namespace {

const QColor kInk(0x0E, 0x14, 0x17);
const QColor kAccent(0x16, 0x3F, 0x8F);
const QColor kWhite(0xFF, 0xFF, 0xFF);
constexpr int kMargin = 10; // room around the square for the overhanging strokes

bool near(const QColor &a, const QColor &b)
{
    return std::abs(a.red() - b.red()) <= 2 && std::abs(a.green() - b.green()) <= 2
        && std::abs(a.blue() - b.blue()) <= 2;
}

} // namespace

class TavrineLogoTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void markAtSizeHundred_data();
    void markAtSizeHundred();
    void itemIsNotClipped();
};

void TavrineLogoTest::markAtSizeHundred_data()
{
    // Points in the mark's own coordinates (the square is 0..100) and what covers them.
    // Arms 23 long, stroke 8.3 wide centred on the edge, square caps 4.15 long, dot radius 13.3.
    QTest::addColumn<QPointF>("point");
    QTest::addColumn<QColor>("colour");
    QTest::addRow("dot centre") << QPointF(50, 50) << kAccent;
    QTest::addRow("inside the dot's edge") << QPointF(50 + 12.5, 50) << kAccent;
    QTest::addRow("outside the dot's edge") << QPointF(50 + 14.2, 50) << kWhite;
    QTest::addRow("top-left corner, outside the square") << QPointF(-3.5, -3.5) << kInk;
    QTest::addRow("top-left vertical arm, inner half") << QPointF(3.5, 20) << kInk;
    QTest::addRow("top-left vertical arm, inside its cap") << QPointF(0, 26.5) << kInk;
    QTest::addRow("below the top-left arm's cap") << QPointF(0, 28.2) << kWhite;
    QTest::addRow("past the stroke, inside") << QPointF(5, 20) << kWhite;
    QTest::addRow("middle of the top edge") << QPointF(50, 0) << kWhite;
    QTest::addRow("top-right horizontal arm") << QPointF(80, -3.5) << kInk;
    QTest::addRow("bottom-right corner") << QPointF(103.5, 103.5) << kInk;
    QTest::addRow("bottom-left horizontal arm") << QPointF(20, 100) << kInk;
    QTest::addRow("middle of the left edge") << QPointF(0, 50) << kWhite;
}

void TavrineLogoTest::markAtSizeHundred()
{
    QFETCH(QPointF, point);
    QFETCH(QColor, colour);
    QImage image(100 + 2 * kMargin, 100 + 2 * kMargin, QImage::Format_ARGB32_Premultiplied);
    image.fill(kWhite);
    QPainter painter(&image);
    painter.translate(kMargin, kMargin);
    paintTavrineLogo(painter, QSizeF(100, 100));
    painter.end();
    // The pixel whose centre is nearest the point.
    const QPoint pixel(int(std::floor(point.x() + kMargin)), int(std::floor(point.y() + kMargin)));
    const QColor actual = image.pixelColor(pixel);
    QVERIFY2(near(actual, colour), qPrintable(actual.name() + QStringLiteral(" instead of ") + colour.name()));
}

void TavrineLogoTest::itemIsNotClipped()
{
    QQuickWindow window;
    window.setColor(kWhite);
    window.resize(100, 100);
    auto *logo = new TavrineLogo(window.contentItem());
    logo->setSize(26);
    logo->setPosition(QPointF(37, 37));
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QCOMPARE(logo->implicitWidth(), 26.0);
    QCOMPARE(logo->implicitHeight(), 26.0);

    const QImage image = window.grabWindow();
    // At size 26 the strokes reach 1.08 past the square: the pixel just outside each corner
    // is mostly ink.
    for (const QPoint corner : {QPoint(36, 36), QPoint(63, 36), QPoint(63, 63), QPoint(36, 63)}) {
        const QColor colour = image.pixelColor(corner);
        QVERIFY2(colour.red() < 0x50, qPrintable(colour.name()));
    }
    QVERIFY(near(image.pixelColor(50, 50), kAccent));
    QVERIFY(near(image.pixelColor(34, 34), kWhite));
}

TAVRINE_TEST_MAIN(TavrineLogoTest, QGuiApplication)
#include "tst_tavrine_logo.moc"
