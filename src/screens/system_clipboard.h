#pragma once

// The system clipboard for QML, which has no way of its own to put text there.

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace tavrine {

class SystemClipboard : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    explicit SystemClipboard(QObject *parent = nullptr);

    Q_INVOKABLE static void setText(const QString &text);
};

} // namespace tavrine
