#pragma once

#include "sandbox_state.h"

#include <QString>

#include <optional>
#include <vector>

namespace tavrine::sandbox {

// The on-disk form of the sandbox state: one JSON document, replaced atomically.
std::optional<std::vector<Account>> readStateFile(const QString &path, QString *error);
bool writeStateFile(const QString &path, const std::vector<Account> &accounts, QString *error);

} // namespace tavrine::sandbox
