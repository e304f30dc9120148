/*
 * Turns fixed English templates into QString messages, putting the caller's reason where a
 * template has "%1". The message functions all go through fromTemplate(), and no translation is
 * looked up on the way, so the texts leave here in English. templates() hands out the same
 * constants as one list, which keeps the words sent and the words matched against identical.
 */
#include "services/tunnel/connection_messages.h"

#include <QtGlobal>

#include <array>

namespace tavrine::connection_messages {

namespace {

// Marked where they are written, so the translation tools find them here. (The names are long
// because the library is compiled in batches, where file-local names meet.)
constexpr const char *kClientMissingTemplate = QT_TRANSLATE_NOOP(
    "ConnectionMessages", "usque.exe not found next to tavrine.exe — reinstall from the release zip");
constexpr const char *kConnectionLostTemplate =
    QT_TRANSLATE_NOOP("ConnectionMessages", "Connection lost. Kill switch active.");
constexpr const char *kConnectionLostUnblockedTemplate =
    QT_TRANSLATE_NOOP("ConnectionMessages", "Connection lost. Traffic is not being blocked.");
constexpr const char *kNotRoutedTemplate =
    QT_TRANSLATE_NOOP("ConnectionMessages", "Traffic could not be routed through the tunnel: %1");
constexpr const char *kNotBlockingTemplate =
    QT_TRANSLATE_NOOP("ConnectionMessages", "Traffic is not being blocked: %1");
constexpr const char *kBlockNotLiftedTemplate =
    QT_TRANSLATE_NOOP("ConnectionMessages", "Traffic is still blocked: %1");
constexpr const char *kDnsNotInTunnelTemplate =
    QT_TRANSLATE_NOOP("ConnectionMessages", "Names are not resolved through the tunnel: %1");
constexpr const char *kBlockRestoredTemplate = QT_TRANSLATE_NOOP(
    "ConnectionMessages", "Another program removed the kill switch's block; it has been put back.");

// The size is deduced but the entries are listed by hand: a new template must be added here too,
// or templates() will not contain it.
constexpr std::array kTemplates{kClientMissingTemplate,  kConnectionLostTemplate, kConnectionLostUnblockedTemplate, kNotRoutedTemplate,
                                kNotBlockingTemplate,    kBlockNotLiftedTemplate, kDnsNotInTunnelTemplate,
                                kBlockRestoredTemplate};

// The bytes have to be read as UTF-8, because the missing-client text holds a long dash that a
// Latin-1 reading would garble.
QString fromTemplate(const char *english)
{
    return QString::fromUtf8(english);
}

} // namespace

QString clientMissing()
{
    return fromTemplate(kClientMissingTemplate);
}

QString connectionLost()
{
    return fromTemplate(kConnectionLostTemplate);
}

QString connectionLostUnblocked()
{
    return fromTemplate(kConnectionLostUnblockedTemplate);
}

QString notRouted(const QString &why)
{
    // One arg() call fills the slot once; a "%1" inside the reason itself is left as it is.
    return fromTemplate(kNotRoutedTemplate).arg(why);
}

QString notBlocking(const QString &why)
{
    return fromTemplate(kNotBlockingTemplate).arg(why);
}

QString blockNotLifted(const QString &why)
{
    return fromTemplate(kBlockNotLiftedTemplate).arg(why);
}

QString dnsNotInTunnel(const QString &why)
{
    return fromTemplate(kDnsNotInTunnelTemplate).arg(why);
}

QString blockRestored()
{
    return fromTemplate(kBlockRestoredTemplate);
}

std::span<const char *const> templates()
{
    // The span does not own its elements, but the array lives as long as the program, so callers
    // may keep it.
    return kTemplates;
}

} // namespace tavrine::connection_messages
