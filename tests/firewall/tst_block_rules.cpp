// The block's nft script and the helper's command line: what goes into a rule set or reaches
// the root-run helper is checked value by value, and the script says what the kill switch
// promises (whole-table replacement, foreign DNS dropped, the client recognised by cgroup).

#include "block_rules.h"

#include <QtTest>

using namespace tavrine::firewall;

namespace {

// The script functions return std::string; as a QString the result can be searched, counted and
// printed by the Qt test macros.
QString text(const std::string &value)
{
    return QString::fromStdString(value);
}

// The valid starting point of the tests below: a tunnel, one peer of each address family and a
// cgroup. Each call returns a fresh value, so a test changes one field and knows that a refusal
// comes from that change alone.
BlockRules cgroupRules()
{
    BlockRules rules;
    rules.tunnelInterface = "tvrn0";
    rules.peers = {"203.0.113.9", "2001:db8::9"};
    rules.cgroup = CgroupMatch{"unified/tavrine-tunnel", 1};
    return rules;
}

} // namespace

class TestBlockRules : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void valuesAreChecked_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("accepted");
        QTest::addRow("tun name") << "interface" << "tvrn0" << true;
        // Linux keeps an interface name in 16 bytes including the closing zero, so 15 characters
        // are the longest that fit and 16 are one too many.
        QTest::addRow("15 characters") << "interface" << "abcdefghijklmno" << true;
        QTest::addRow("16 characters") << "interface" << "abcdefghijklmnop" << false;
        QTest::addRow("empty name") << "interface" << "" << false;
        // Names stand between double quotes in the script, as in oifname "tvrn0", so a quote
        // inside one would end the string early and turn the rest into nft syntax.
        QTest::addRow("quote in name") << "interface" << "tun\"0" << false;
        QTest::addRow("space in name") << "interface" << "tun 0" << false;
        QTest::addRow("semicolon in name") << "interface" << "t;drop" << false;
        QTest::addRow("dot-dot name") << "interface" << ".." << false;
        QTest::addRow("ipv4") << "address" << "203.0.113.9" << true;
        QTest::addRow("ipv6") << "address" << "2001:db8::9" << true;
        QTest::addRow("short ipv4") << "address" << "203.0.113" << false;
        // A peer is one host; this prefix would cover 256 addresses.
        QTest::addRow("prefix") << "address" << "203.0.113.0/24" << false;
        QTest::addRow("name") << "address" << "example.com" << false;
        QTest::addRow("any v4") << "address" << "0.0.0.0" << false;
        QTest::addRow("any v6") << "address" << "::" << false;
        QTest::addRow("broadcast") << "address" << "255.255.255.255" << false;
        // Peers are written inside the braces of an nft set, where a comma would add a second
        // element.
        QTest::addRow("set syntax") << "address" << "1.1.1.1, 2.2.2.2" << false;
        QTest::addRow("cgroup") << "cgroup" << "unified/tavrine-tunnel" << true;
        QTest::addRow("absolute cgroup") << "cgroup" << "/sys/fs/cgroup/x" << false;
        QTest::addRow("climbing cgroup") << "cgroup" << "unified/../x" << false;
        QTest::addRow("quoted cgroup") << "cgroup" << "a\"b" << false;
        QTest::addRow("trailing slash") << "cgroup" << "unified/" << false;
    }

    void valuesAreChecked()
    {
        QFETCH(QString, kind);
        QFETCH(QString, value);
        QFETCH(bool, accepted);
        const auto raw = value.toStdString();
        std::string problem;
        // Each checker answers with an empty string for a good value and with the problem
        // otherwise. A kind that is neither interface nor address goes to the cgroup check, so a
        // misspelt kind in a row would test the wrong checker.
        if (kind == QLatin1String("interface"))
            problem = checkInterfaceName(raw);
        else if (kind == QLatin1String("address"))
            problem = checkAddress(raw);
        else
            problem = checkCgroupMatch(CgroupMatch{raw, 1});
        QCOMPARE(problem.empty(), accepted);
    }

    void rulesNeedAWayForTheClient()
    {
        QVERIFY(checkRules(cgroupRules()).empty());
        auto withoutCgroup = cgroupRules();
        withoutCgroup.cgroup.reset();
        QVERIFY(!checkRules(withoutCgroup).empty());
        // Copied from the set without a cgroup, so the peer addresses are the only thing left to
        // recognise the client by.
        auto addressOnly = withoutCgroup;
        addressOnly.clientMatch = ClientMatch::peerAddressOnly;
        QVERIFY(checkRules(addressOnly).empty());
        addressOnly.peers.clear();
        QVERIFY(!checkRules(addressOnly).empty()); // nothing would let the client out
        // Loopback has an accept rule of its own and cannot stand in for the tunnel.
        auto loopbackTunnel = cgroupRules();
        loopbackTunnel.tunnelInterface = "lo";
        QVERIFY(!checkRules(loopbackTunnel).empty());
    }

    void scriptReplacesOnlyOurTableWhole()
    {
        const auto script = text(replacementScript(cgroupRules()));
        // Made if missing, deleted and made anew in the same transaction.
        QVERIFY(script.startsWith(QLatin1String("add table inet tavrine\ndelete table inet tavrine\ntable inet tavrine {")));
        // One each in the add, the delete and the definition; a statement touching any further
        // table would raise the count.
        QCOMPARE(script.count(QLatin1String("table ")), 3);
        // A flush of the ruleset would also wipe the tables of other programs.
        QVERIFY(!script.contains(QLatin1String("flush")));
        QCOMPARE(script.count(QLatin1String("policy drop;")), 3);
        // Deleting a missing table is an error in nft, so the add comes first and lifting the
        // block also works when none is in place.
        QCOMPARE(text(removalScript()), QStringLiteral("add table inet tavrine\ndelete table inet tavrine\n"));
    }

    void scriptLetsOnlyTheClientReachItsPeers()
    {
        const auto script = text(replacementScript(cgroupRules()));
        // Address and cgroup stand in one rule, so both must match: another process cannot reach
        // the peer, nor the client another address through this rule.
        QVERIFY(script.contains(
            QLatin1String("ip daddr { 203.0.113.9 } socket cgroupv2 level 1 \"unified/tavrine-tunnel\" accept")));
        QVERIFY(script.contains(
            QLatin1String("ip6 daddr { 2001:db8::9 } socket cgroupv2 level 1 \"unified/tavrine-tunnel\" accept")));
        QVERIFY(script.contains(QLatin1String("ip saddr { 203.0.113.9 } ct state established,related socket cgroupv2")));
        // No rule opens a peer for every process.
        QVERIFY(!script.contains(QLatin1String("ip daddr { 203.0.113.9 } accept")));

        // Without peers the cgroup alone decides. The leading tabs and the line end pin the whole
        // rule, showing that no address condition precedes it.
        auto anyPeer = cgroupRules();
        anyPeer.peers.clear();
        QVERIFY(text(replacementScript(anyPeer)).contains(
            QLatin1String("\t\tsocket cgroupv2 level 1 \"unified/tavrine-tunnel\" accept\n")));
    }

    void scriptDropsForeignDnsBeforeTheTunnel()
    {
        const auto script = text(replacementScript(cgroupRules()));
        const auto dns = script.indexOf(QLatin1String("th dport 53 ip daddr != 1.1.1.1 drop"));
        const auto tunnel = script.indexOf(QLatin1String("oifname \"tvrn0\" accept"));
        const auto loopback = script.indexOf(QLatin1String("oif lo accept"));
        // Accept ends the chain's evaluation, so order matters: loopback comes first to keep a
        // local resolver reachable, and the DNS drop must precede the tunnel's accept, or queries
        // to other resolvers would leave through the tunnel.
        QVERIFY(dns > 0 && tunnel > dns && loopback < dns);
        // An ip daddr condition matches IPv4 packets only, so IPv6 queries need their own drop.
        QVERIFY(script.contains(QLatin1String("th dport 53 ip6 daddr != 2606:4700:4700::1111 drop")));
    }

    // From the tunnel side only answers come in: whatever listens here is out of its reach.
    void scriptLetsOnlyAnswersInFromTheTunnel()
    {
        const auto script = text(replacementScript(cgroupRules()));
        QVERIFY(script.contains(QLatin1String("\t\tiifname \"tvrn0\" ct state established,related accept\n")));
        // Inbound without the connection state would expose local services to the tunnel; outbound
        // below carries no such condition.
        QVERIFY(!script.contains(QLatin1String("iifname \"tvrn0\" accept")));
        QVERIFY(script.contains(QLatin1String("\t\toifname \"tvrn0\" accept\n")));
    }

    void scriptWithoutTunnelYetLetsNothingElseOut()
    {
        auto connecting = cgroupRules();
        // No tunnel is named while the client is still connecting.
        connecting.tunnelInterface.reset();
        const auto script = text(replacementScript(connecting));
        // The loopback rule uses oif, not oifname, so it does not trip this check.
        QVERIFY(!script.contains(QLatin1String("oifname")));
        QVERIFY(!script.contains(QLatin1String("iifname")));
        QVERIFY(script.contains(QLatin1String("nd-neighbor-solicit")));
    }

    // The link's upkeep is let through, and nothing more: DHCP only between a client's and a
    // server's ports, requests only to the broadcast or the servers' group; IPv6 discovery and
    // multicast listener reports.
    void scriptKeepsTheLinkAndNoMore_data()
    {
        QTest::addColumn<QString>("rule");
        QTest::addRow("DHCPv4 request") << "udp sport 68 udp dport 67 ip daddr 255.255.255.255 accept";
        // No destination is given here, since a DHCP server may answer by broadcast or directly to
        // the offered address.
        QTest::addRow("DHCPv4 answer") << "udp sport 67 udp dport 68 accept";
        QTest::addRow("DHCPv6 request") << "udp sport 546 udp dport 547 ip6 daddr ff02::1:2 accept";
        QTest::addRow("DHCPv6 answer") << "udp sport 547 udp dport 546 accept";
        QTest::addRow("discovery and listener reports out")
            << "icmpv6 type { nd-router-solicit, nd-neighbor-solicit, nd-neighbor-advert, mld-listener-report, "
               "mld2-listener-report } accept";
        // Router advertisements are accepted inwards but not sent outwards: this machine is a host
        // on the link, not its router.
        QTest::addRow("discovery and listener queries in")
            << "icmpv6 type { nd-router-advert, nd-neighbor-solicit, nd-neighbor-advert, nd-redirect, "
               "mld-listener-query } accept";
    }

    void scriptKeepsTheLinkAndNoMore()
    {
        QFETCH(QString, rule);
        const auto script = text(replacementScript(cgroupRules()));
        // Tabs and line end make the match cover the whole rule, so an added or lost condition
        // fails; the full script is printed then.
        QVERIFY2(script.contains(QLatin1String("\t\t") + rule + QLatin1Char('\n')), qPrintable(script));
        // The rows prove only that the narrow rules exist. A wider one beside them would let
        // requests go to any host, so it is ruled out separately.
        QVERIFY(!script.contains(QLatin1String("udp sport 68 udp dport 67 accept")));
        QVERIFY(!script.contains(QLatin1String("udp sport 546 udp dport 547 accept")));
    }
};

// The tests need no display, only a core application. The moc output is included below because the
// Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestBlockRules)
#include "tst_block_rules.moc"
