// Renders the application's icon for the desktop's icon theme at build time: the scalable SVG
// and the usual PNG sizes, all from the logo mark's own drawing (src/widgets/app_mark_icon.h).
//
//   tavrine-render-icons <output folder> <side>...
// writes <folder>/tavrine.svg and <folder>/<side>.png for every side.

#include "widgets/app_mark_icon.h"
#include "widgets/tavrine_logo.h"

#include <QDir>
#include <QFile>

#include <cstdio>

int main(int argc, char *argv[])
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <output folder> <side>...\n", argv[0]);
        return 2;
    }
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    if (!folder.mkpath(QStringLiteral(".")))
        return 1;
    QFile svg(folder.filePath(QStringLiteral("tavrine.svg")));
    if (!svg.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return 1;
    svg.write(tavrine::app_mark_icon::svg().toUtf8());
    for (int i = 2; i < argc; ++i) {
        const int side = QByteArray(argv[i]).toInt();
        if (side <= 0)
            return 2;
        const auto image = tavrine::app_mark_icon::paint(side, QColor(tavrine::tavrine_logo::kDotRgb));
        if (!image.save(folder.filePath(QStringLiteral("%1.png").arg(side))))
            return 1;
    }
    return 0;
}
