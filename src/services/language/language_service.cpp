/*
 * Turns the stored choice into one of the offered languages and installs the translators for it.
 * The constructor and setChoice() both end in apply(), which does the swap and announces it only
 * if the resulting language differs. The choice and the language are kept apart because "system"
 * can stand for any of the languages.
 */
#include "services/language/language_service.h"

#include "services/logging/log_categories.h"
#include "services/core/settings.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

namespace tavrine {

namespace {

// Where qt_add_translations embeds the compiled catalogues (translations/tavrine_<lang>.ts).
const QString kCatalogueFolder = QStringLiteral(":/i18n");
const QString kCataloguePrefix = QStringLiteral("tavrine_");

// A bare code such as "de" gets Qt's default territory for it, Germany; English is pinned to the
// United States.
QLocale mainLocaleOf(const QString &language)
{
    if (language == LanguageService::kEnglish)
        return QLocale(QLocale::English, QLocale::UnitedStates);
    return QLocale(language);
}

} // namespace

const QStringList &LanguageService::languages()
{
    static const QStringList list{kEnglish.toString(), QStringLiteral("de"), QStringLiteral("fr")};
    return list;
}

LanguageService::LanguageService(Settings *settings, QLocale system, QObject *parent)
    : QObject(parent)
    , m_settings(settings)
    , m_system(std::move(system))
    , m_choice(kSystem.toString())
{
    // An unknown stored value falls back to "system" in memory only; the setting itself is not
    // overwritten.
    const auto stored = m_settings->language();
    if (stored == kSystem || languages().contains(stored))
        m_choice = stored;
    // m_language is still empty here, so this first call always runs through, even for English.
    apply();
}

LanguageService::~LanguageService()
{
    if (m_translator)
        QCoreApplication::removeTranslator(m_translator.get());
    if (m_qtTranslator)
        QCoreApplication::removeTranslator(m_qtTranslator.get());
}

// "system" is not in languages(), so it falls through to the system's list. With "pt-BR", "fr-CA"
// the first has no match and the second gives "fr".
QString LanguageService::resolve(const QString &choice, const QLocale &system)
{
    if (languages().contains(choice))
        return choice;
    // "de-AT", "fr", "en-US", ... in the system's order of preference.
    for (const auto &tag : system.uiLanguages()) {
        const auto language = tag.section(QLatin1Char('-'), 0, 0).toLower();
        if (languages().contains(language))
            return language;
    }
    return kEnglish.toString();
}

// Compares languages only, not territories: a de-AT system showing German keeps de-AT, and showing
// French gets fr-FR.
QLocale LanguageService::locale() const
{
    if (m_system.language() == mainLocaleOf(m_language).language())
        return m_system;
    return mainLocaleOf(m_language);
}

// The choice can change without the language: going from "system" to "de" on a German system emits
// choiceChanged but not languageChanged.
void LanguageService::setChoice(const QString &choice)
{
    if (choice == m_choice || (choice != kSystem && !languages().contains(choice)))
        return;
    m_choice = choice;
    m_settings->setLanguage(choice);
    Q_EMIT choiceChanged();
    apply();
}

void LanguageService::apply()
{
    const auto language = resolve(m_choice, m_system);
    if (language == m_language)
        return;
    // Set before locale() is called, because locale() reads it.
    m_language = language;
    QLocale::setDefault(locale());

    // The old translators are taken out before they are destroyed, so the application holds no
    // pointer to a freed one.
    if (m_translator)
        QCoreApplication::removeTranslator(m_translator.get());
    if (m_qtTranslator)
        QCoreApplication::removeTranslator(m_qtTranslator.get());
    m_translator.reset();
    m_qtTranslator.reset();
    if (language != kEnglish) {
        // English is the language the texts are written in: it needs no catalogue.
        m_translator = std::make_unique<QTranslator>();
        // When loading fails, the texts stay English although language() reports the chosen one.
        if (m_translator->load(kCataloguePrefix + language, kCatalogueFolder))
            QCoreApplication::installTranslator(m_translator.get());
        else
            qCWarning(lcApp).noquote() << "No embedded translation for" << language;
        m_qtTranslator = std::make_unique<QTranslator>();
        if (m_qtTranslator->load(QStringLiteral("qtbase_") + language,
                                 QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
            QCoreApplication::installTranslator(m_qtTranslator.get());
    }
    // Comes last, so that listeners fetching their texts again get the new translations.
    Q_EMIT languageChanged();
}

} // namespace tavrine
