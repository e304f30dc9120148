/*
 * Hands the legal texts to QML by repacking each section as a map, since QML reads the entries by
 * key. The texts are built anew on each read.
 */
#include "screens/legal_documents.h"

#include "screens/legal_texts.h"

#include <QVariantMap>

namespace tavrine {

namespace {

// Keeps the order of the sections. The keys "heading" and "body" are what QML looks up, so
// renaming one here means renaming it there.
QVariantList toVariantList(const QList<legal::Section> &sections)
{
    QVariantList list;
    list.reserve(sections.size());
    for (const auto &section : sections)
        list.append(QVariantMap{{QStringLiteral("heading"), section.heading}, {QStringLiteral("body"), section.body}});
    return list;
}

} // namespace

LegalDocuments::LegalDocuments(QObject *parent)
    : QObject(parent)
{
}

QVariantList LegalDocuments::termsOfService()
{
    return toVariantList(legal::termsOfService());
}

QVariantList LegalDocuments::privacyPolicy()
{
    return toVariantList(legal::privacyPolicy());
}

bool LegalDocuments::isNumberedHeading(const QString &heading)
{
    return legal::isNumberedHeading(heading);
}

} // namespace tavrine
