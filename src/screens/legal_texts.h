#pragma once

// The operator's two legal documents as ordered lists of sections, and the rule that tells a
// numbered heading from a document's own name. Kept apart from QML so the rule can be tested
// on its own.

#include <QList>
#include <QString>
#include <QStringView>

namespace tavrine::legal {

// A heading over a block of plain text: paragraphs apart by "\n\n", list lines begin "• ".
struct Section
{
    QString heading;
    QString body;
};

// The terms of service, opening with their name and date line.
QList<Section> termsOfService();
// The privacy policy, opening with its name and date line.
QList<Section> privacyPolicy();

// True when the heading's first character is one of the digits 0 to 9 ("1. …", "10. …"); a
// document's name, or anything that starts with a blank, is not numbered.
bool isNumberedHeading(QStringView heading);

} // namespace tavrine::legal
