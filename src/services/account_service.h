#pragma once

// The signed-in account of this installation and its flows: restoring it at start,
// creating an account with a PIN, logging in with account ID and PIN, signing out.
// Flows never raise: they return true or false and keep the reason in error().

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <nlohmann/json.hpp>

#include <optional>

namespace tavrine {

class ApiService;

// The signed-in account as stored locally under "user_account".
struct UserAccount
{
    QString accountId;
    QStringList deviceIds;
    QDateTime createdAt;
    int deviceCount = 0;

    nlohmann::ordered_json toJson() const;
    // Throws std::exception on a wrong member type or an unreadable date.
    static UserAccount fromJson(const nlohmann::ordered_json &json);
};

class AccountService : public QObject
{
    Q_OBJECT

public:
    explicit AccountService(ApiService *api, QObject *parent = nullptr);

    ApiService *api() const { return m_api; }
    const std::optional<UserAccount> &account() const { return m_account; }
    const std::optional<QString> &error() const { return m_error; }

Q_SIGNALS:
    // Emitted after every flow, in every outcome.
    void changed();

private:
    ApiService *m_api = nullptr; // lives as long as this service
    std::optional<UserAccount> m_account;
    std::optional<QString> m_error;
};

} // namespace tavrine
