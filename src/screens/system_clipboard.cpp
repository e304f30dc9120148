/*
 * Passes text on to the application's clipboard, so a QGuiApplication must exist before setText()
 * is called.
 */
#include "screens/system_clipboard.h"

#include <QClipboard>
#include <QGuiApplication>

namespace tavrine {

SystemClipboard::SystemClipboard(QObject *parent)
    : QObject(parent)
{
}

void SystemClipboard::setText(const QString &text)
{
    QGuiApplication::clipboard()->setText(text);
}

} // namespace tavrine
