#pragma once

// The one way this application starts an asynchronous step without waiting for it. A failure
// the step ends with is logged in its area; it is never swallowed without a trace. The step
// must leave a consistent state by itself whichever way it ends.

#include <QCoro/QCoroTask>
#include <QLoggingCategory>
#include <QString>

namespace tavrine {

using LogCategory = const QLoggingCategory &(*)();

void startDetached(QCoro::Task<> task, LogCategory category, QString what);

} // namespace tavrine
