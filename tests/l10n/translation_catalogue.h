#pragma once

// A translation source file (translations/tavrine_<language>.ts) as a test reads it: how many
// of its messages are unfinished, and which texts the language keeps as they are in English
// ("Kill Switch", "OK", "Version"), so that such a text on screen does not count as untranslated.

#include <QFile>
#include <QList>
#include <QRegularExpression>
#include <QString>
#include <QXmlStreamReader>

namespace tavrine::test {

class TranslationCatalogue
{
public:
    bool load(const QString &path)
    {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return false;
        QXmlStreamReader xml(&file);
        QString source;
        QStringList translations;
        bool unfinished = false;
        while (!xml.atEnd()) {
            xml.readNext();
            if (xml.isStartElement() && xml.name() == QLatin1String("message")) {
                source.clear();
                translations.clear();
                unfinished = false;
            } else if (xml.isStartElement() && xml.name() == QLatin1String("source")) {
                source = xml.readElementText();
            } else if (xml.isStartElement() && xml.name() == QLatin1String("translation")) {
                const auto type = xml.attributes().value(QLatin1String("type"));
                unfinished = type == QLatin1String("unfinished");
                const auto text = xml.readElementText(QXmlStreamReader::IncludeChildElements);
                translations.append(text);
            } else if (xml.isStartElement() && xml.name() == QLatin1String("numerusform")) {
                translations.append(xml.readElementText());
            } else if (xml.isEndElement() && xml.name() == QLatin1String("message")) {
                ++m_messages;
                if (unfinished || translations.join(QString()).isEmpty())
                    m_unfinished.append(source);
                else if (translations.contains(source))
                    m_keptAsInEnglish.append(patternOf(source));
            }
        }
        return !xml.hasError() && m_messages > 0;
    }

    int messages() const { return m_messages; }
    const QStringList &unfinished() const { return m_unfinished; }

    // The language writes this text as English does (placeholders match anything).
    bool keepsAsInEnglish(const QString &text) const
    {
        for (const auto &pattern : m_keptAsInEnglish) {
            if (pattern.match(text).hasMatch())
                return true;
        }
        return false;
    }

private:
    static QRegularExpression patternOf(const QString &source)
    {
        auto escaped = QRegularExpression::escape(source);
        // escape() has put a backslash before each "%".
        escaped.replace(QRegularExpression(QStringLiteral("\\\\%(\\d|n)")), QStringLiteral(".*"));
        // Section headings are shown in capitals ("App" as "APP").
        return QRegularExpression(QRegularExpression::anchoredPattern(escaped),
                                  QRegularExpression::DotMatchesEverythingOption
                                      | QRegularExpression::CaseInsensitiveOption);
    }

    int m_messages = 0;
    QStringList m_unfinished;
    QList<QRegularExpression> m_keptAsInEnglish;
};

} // namespace tavrine::test
