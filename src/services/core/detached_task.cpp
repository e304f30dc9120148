#include "services/core/detached_task.h"

namespace tavrine {

namespace {

QCoro::Task<> loggingFailure(QCoro::Task<> task, LogCategory category, QString what)
{
    try {
        co_await std::move(task);
    } catch (const std::exception &error) {
        qCWarning(category) << what << "failed:" << error.what();
    } catch (...) {
        qCWarning(category) << what << "failed";
    }
}

} // namespace

void startDetached(QCoro::Task<> task, LogCategory category, QString what)
{
    // A task that is let go finishes on its own and frees itself.
    [[maybe_unused]] auto detached = loggingFailure(std::move(task), category, std::move(what));
}

} // namespace tavrine
