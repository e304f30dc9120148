// Draws the application's Windows icon (src/platform/windows/resources/tavrine.ico) from the
// logo painter, so the icon is the mark the window shows and can be made again after the mark
// changes: `tavrine-windows-icon <file.ico>`. `tavrine-windows-icon --check <file.ico>` tells
// whether a committed icon shows what the painter draws now, pixel by pixel (the PNG bytes
// themselves vary with the zlib that compressed them); the windows_icon_matches_logo test runs it.
//
// An ICO file is a small directory of images; each image here is a PNG, which Windows reads in
// icons since Vista and which keeps the file small.

#include "widgets/tavrine_logo.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QPainter>

#include <array>
#include <cstdio>

namespace {

// The sizes Windows asks for in Explorer, the task bar and the title bar, at 100 % to 200 %.
constexpr std::array kIconSizes{16, 20, 24, 32, 40, 48, 64, 256};
// Room around the mark, as a share of the icon's width, so it does not touch the edge.
constexpr qreal kMarginFraction = 0.06;

QImage imageOfSize(int size)
{
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    // The brackets reach overhang(width) beyond the mark's square on every side.
    const qreal inner = size * (1.0 - 2.0 * kMarginFraction);
    const qreal width = inner / (1.0 + 2.0 * tavrine::tavrine_logo::kStrokeFraction / 2.0);
    const qreal offset = (size - width) / 2.0;
    QPainter painter(&image);
    painter.translate(offset, offset);
    tavrine::paintTavrineLogo(painter, QSizeF(width, width));
    painter.end();
    return image;
}

QByteArray pngOfSize(int size)
{
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    imageOfSize(size).save(&buffer, "PNG");
    return png;
}

quint32 littleEndian32(const QByteArray &bytes, qsizetype at)
{
    quint32 value = 0;
    for (int byte = 3; byte >= 0; --byte)
        value = value << 8 | quint8(bytes.at(at + byte));
    return value;
}

// 0 when every image of the icon is what the painter draws now, in the same sizes and order.
int check(const char *path)
{
    QFile file(QString::fromLocal8Bit(path));
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot read %s\n", path);
        return 1;
    }
    const auto icon = file.readAll();
    constexpr qsizetype kHeaderBytes = 6;
    constexpr qsizetype kEntryBytes = 16;
    if (icon.size() < kHeaderBytes || quint8(icon.at(4)) != kIconSizes.size()
        || icon.size() < kHeaderBytes + kEntryBytes * qsizetype(kIconSizes.size())) {
        std::fprintf(stderr, "%s does not hold the %zu sizes of the icon\n", path, kIconSizes.size());
        return 1;
    }
    for (qsizetype index = 0; index < qsizetype(kIconSizes.size()); ++index) {
        const auto entry = kHeaderBytes + kEntryBytes * index;
        const auto image = QImage::fromData(icon.mid(littleEndian32(icon, entry + 12), littleEndian32(icon, entry + 8)))
                               .convertToFormat(QImage::Format_ARGB32_Premultiplied);
        if (image != imageOfSize(kIconSizes[size_t(index)])) {
            std::fprintf(stderr, "%s: the %d px image is not what the logo painter draws now\n", path,
                         kIconSizes[size_t(index)]);
            return 1;
        }
    }
    return 0;
}

void appendLittleEndian16(QByteArray &out, quint16 value)
{
    out.append(char(value & 0xff)).append(char(value >> 8));
}

void appendLittleEndian32(QByteArray &out, quint32 value)
{
    appendLittleEndian16(out, quint16(value & 0xffff));
    appendLittleEndian16(out, quint16(value >> 16));
}

} // namespace

int main(int argc, char **argv)
{
    if (argc == 3 && qstrcmp(argv[1], "--check") == 0)
        return check(argv[2]);
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <file.ico> | --check <file.ico>\n", argv[0]);
        return 2;
    }
    constexpr quint32 kHeaderBytes = 6;
    constexpr quint32 kEntryBytes = 16;
    QByteArray directory;
    QByteArray images;
    appendLittleEndian16(directory, 0); // reserved
    appendLittleEndian16(directory, 1); // an icon, not a cursor
    appendLittleEndian16(directory, quint16(kIconSizes.size()));
    quint32 offset = kHeaderBytes + kEntryBytes * quint32(kIconSizes.size());
    for (const int size : kIconSizes) {
        const QByteArray png = pngOfSize(size);
        directory.append(char(size >= 256 ? 0 : size)); // 0 stands for 256
        directory.append(char(size >= 256 ? 0 : size));
        directory.append(char(0)); // no palette
        directory.append(char(0)); // reserved
        appendLittleEndian16(directory, 1);  // colour planes
        appendLittleEndian16(directory, 32); // bits per pixel
        appendLittleEndian32(directory, quint32(png.size()));
        appendLittleEndian32(directory, offset);
        offset += quint32(png.size());
        images.append(png);
    }
    QFile file(QString::fromLocal8Bit(argv[1]));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(directory + images) < 0) {
        std::fprintf(stderr, "cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
