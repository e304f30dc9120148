#include "platform/firewall.h"

namespace tavrine::platform {

// Our filters are persistent and ours alone; the check is whether they are still there.
QCoro::Task<std::optional<bool>> blockIntact()
{
    co_return co_await blockInPlace();
}

// Not read back on Windows yet: the card then shows no resolver rather than a guess.
QCoro::Task<QStringList> resolversInUse(std::optional<QString>)
{
    co_return QStringList();
}

} // namespace tavrine::platform
