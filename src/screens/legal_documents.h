#pragma once

// The legal documents for QML: each as a list of { heading, body } maps in reading order, and
// the numbered-heading rule the section component styles by.

#include <QObject>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace tavrine {

class LegalDocuments : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QVariantList termsOfService READ termsOfService CONSTANT)
    Q_PROPERTY(QVariantList privacyPolicy READ privacyPolicy CONSTANT)

public:
    explicit LegalDocuments(QObject *parent = nullptr);

    static QVariantList termsOfService();
    static QVariantList privacyPolicy();
    Q_INVOKABLE static bool isNumberedHeading(const QString &heading);
};

} // namespace tavrine
