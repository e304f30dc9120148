#pragma once

// The services' English messages in the user's language, for QML (services/language/service_messages.h):
//   notice.show(ServiceMessages.localized(VPNService.errorMessage))

#include "services/language/service_messages.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace tavrine {

class ServiceMessages : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;

    Q_INVOKABLE static QString localized(const QString &message) { return localizedServiceMessage(message); }
};

} // namespace tavrine
