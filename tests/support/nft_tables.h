#pragma once

// nftables as the firewall tests see it: a table's listing, and someone else's table that a
// test adds before it blocks and compares afterwards (our block replaces our own table only).
// Only inside a network namespace of the test's own (network_lab.h): the rules of a namespace
// are its own.

#include "nft_session.h"

#include <QString>

namespace tavrine::test {

// `nft list table <family name>` as nft prints it; empty when there is no such table.
inline QString nftListing(const QString &table)
{
    return QString::fromStdString(tavrine::firewall::runNftScript("list table " + table.toStdString() + "\n").output);
}

// Someone else's table with a chain and a rule; removed again when the test ends.
class BystanderTable
{
public:
    BystanderTable()
    {
        m_added = tavrine::firewall::runNftScript("table inet bystander {\n"
                                                  "\tchain output {\n"
                                                  "\t\ttype filter hook output priority 10; policy accept;\n"
                                                  "\t\ttcp dport 9 accept\n"
                                                  "\t}\n"
                                                  "}\n")
                      .ok;
        m_original = listing();
    }
    ~BystanderTable()
    {
        if (m_added)
            tavrine::firewall::runNftScript("delete table inet bystander\n");
    }
    BystanderTable(const BystanderTable &) = delete;
    BystanderTable &operator=(const BystanderTable &) = delete;

    // It is in place with its rule.
    bool added() const { return m_added && m_original.contains(QLatin1String("tcp dport 9 accept")); }
    QString listing() const { return nftListing(QStringLiteral("inet bystander")); }
    // As it was listed when it was added.
    const QString &original() const { return m_original; }

private:
    bool m_added = false;
    QString m_original;
};

} // namespace tavrine::test
