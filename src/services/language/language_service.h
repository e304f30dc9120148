#pragma once

// The language of every text the application shows or prints, and the locale its numbers are
// written in. The user chooses in Settings (System, English, Deutsch, Français; stored as
// "language"); with System the first of the system's languages that the application has
// decides, and English when it has none of them. A change applies at once: the translator is
// swapped, QLocale's default follows, and languageChanged tells the window and the tray to
// show their texts again.
//
// The texts are translated by Qt's translators from the .qm files embedded at build time
// (translations/*.ts); Qt's own texts (the command line's --help headings) come from the
// system's Qt translations when they are installed.

#include <QLocale>
#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>

class QTranslator;

namespace tavrine {

class Settings;

class LanguageService : public QObject
{
    Q_OBJECT
    // "system", or one of languages().
    Q_PROPERTY(QString choice READ choice WRITE setChoice NOTIFY choiceChanged)
    // The language the texts are in now: one of languages().
    Q_PROPERTY(QString language READ language NOTIFY languageChanged)
    // The texts are in English, the language the legal documents exist in.
    Q_PROPERTY(bool english READ english NOTIFY languageChanged)

public:
    static constexpr QStringView kSystem = u"system";
    static constexpr QStringView kEnglish = u"en";

    // The languages the application is translated into, English (its source) first.
    static const QStringList &languages();

    // Takes the choice kept in `settings` and installs its translator. `system` is the system's
    // locale (QLocale::system() but in tests).
    explicit LanguageService(Settings *settings, QLocale system = QLocale::system(), QObject *parent = nullptr);
    ~LanguageService() override;

    QString choice() const { return m_choice; }
    // Stores and applies a choice; anything but "system" and languages() is ignored.
    void setChoice(const QString &choice);

    QString language() const { return m_language; }
    bool english() const { return m_language == kEnglish; }
    // The locale for numbers: the system's own when it speaks the language shown (so a Swiss
    // French system keeps its number format), otherwise the language's main one.
    QLocale locale() const;

    // The language a choice comes to on a system with `system` as its locale.
    static QString resolve(const QString &choice, const QLocale &system);

Q_SIGNALS:
    void choiceChanged();
    void languageChanged();

private:
    void apply();

    Settings *m_settings;
    QLocale m_system;
    QString m_choice;
    QString m_language;
    std::unique_ptr<QTranslator> m_translator;
    std::unique_ptr<QTranslator> m_qtTranslator;
};

} // namespace tavrine
