#!/usr/bin/env bash
# The Windows installer under Wine, in a prefix of the test's own: every signature verifies;
# a silent install puts the program and the system service into Program Files with a Start
# menu entry and an Add/Remove Programs entry (version, publisher), and registers the service
# (started with Windows, as LocalSystem, its program quoted), which Wine's service manager then
# runs until it is stopped; the installed tavrine.exe answers --version and --help as the Linux
# build does; the service's --lift-block says in its own words what it could not do (Wine has
# no Windows firewall) instead of crashing; installing again stops the running service and
# upgrades in place; the silent uninstall removes the service and everything it installed.
#
# Usage: windows_installer_under_wine.sh --wine <wine64> --installer <setup.exe>
#            --linux-app <tavrine> --signing-ca <certificate.pem>
set -euo pipefail

while [ $# -gt 0 ]; do
    case "$1" in
        --wine) wine=$2; shift 2 ;;
        --installer) installer=$2; shift 2 ;;
        --linux-app) linux_app=$2; shift 2 ;;
        --signing-ca) signing_ca=$2; shift 2 ;;
        *) echo "unknown argument: $1" >&2; exit 2 ;;
    esac
done
source "$(dirname "$0")/wine_session.sh"

# A silent install or uninstall of a few dozen megabytes; minutes mean it hangs on a dialog.
readonly kSetupSeconds=300
# The program's own start for --version and --help.
readonly kAnswerSeconds=60
# Wine's service manager starts an automatic service with the first program of the prefix; the
# service reports running once it serves on its pipe (a second or two).
readonly kServiceSeconds=60

verify_signature() {
    osslsigncode verify -CAfile "$signing_ca" -in "$1" >"$session_dir/verify.log" 2>&1 &&
        grep -q "^Message digest algorithm *: SHA256" "$session_dir/verify.log" ||
        { cat "$session_dir/verify.log"; return 1; }
}
# What the Windows build prints, with Windows' line ends, program name and extra help switch
# (Qt's parser takes -? on Windows) made Linux's.
windows_answer() {
    timeout "$kAnswerSeconds" "$wine" "$program" "$@" 2>&1 | tr -d '\r' |
        sed -e 's/tavrine\.exe/tavrine/g' -e 's/^  -?, -h, --help /  -h, --help     /'
}
# registry_value <key> <value>
registry_value() {
    "$wine" reg query "$1" /v "$2" 2>/dev/null | tr -d '\r' | sed -n "s/^ *$2 *REG_[A-Z_]* *//p"
}
uninstall_entry() { registry_value 'HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\TavrineVPN' "$1"; }
service_entry() { registry_value 'HKLM\System\CurrentControlSet\Services\TavrineService' "$1"; }
service_state() { timeout "$kAnswerSeconds" "$wine" sc query TavrineService 2>/dev/null | tr -d '\r' | sed -n 's/^ *STATE *: *[0-9]* *//p'; }
service_running() { [ "$(service_state)" = RUNNING ]; }
run_setup() {
    timeout "$kSetupSeconds" "$wine" "$@" /S
    timeout "$kSetupSeconds" "$wineserver" -w
}

install_dir="$program_files/Tavrine VPN"
program="$install_dir/bin/tavrine.exe"
service="$install_dir/bin/tavrine-service.exe"
shortcut="$WINEPREFIX/drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/Tavrine VPN.lnk"

check "the installer's signature verifies" verify_signature "$installer"
make_prefix

run_setup "$installer" || true
check "a silent install puts tavrine.exe into Program Files" test -f "$program"
check "with its uninstaller" test -f "$install_dir/uninstall.exe"
check "and the licences of what it ships" test -f "$install_dir/licenses/qt/README.txt"
check "a Start menu entry" test -f "$shortcut"
check "and the system service" test -f "$service"
check "installed tavrine.exe is signed" verify_signature "$program"
check "installed tavrine-service.exe is signed" verify_signature "$service"
check "the installed uninstaller is signed" verify_signature "$install_dir/uninstall.exe"
version=$("$linux_app" --version)
check "Add/Remove Programs: DisplayName" test "$(uninstall_entry DisplayName)" = "Tavrine VPN"
check "Add/Remove Programs: DisplayVersion ${version#* }" test "$(uninstall_entry DisplayVersion)" = "$(echo "$version" | sed -n 's/^[^ ]* \([0-9.]*\).*/\1/p')"
check "Add/Remove Programs: Publisher $(uninstall_entry Publisher)" test -n "$(uninstall_entry Publisher)"
check "Add/Remove Programs: UninstallString" test -n "$(uninstall_entry UninstallString)"
echo "      service: $(service_entry ImagePath)"
check "the service is registered with its program quoted" \
    test "$(service_entry ImagePath)" = '"C:\Program Files\Tavrine VPN\bin\tavrine-service.exe" --run-as-service'
check "to start with Windows, as LocalSystem" test "$(service_entry Start)" = 0x2 -a "$(service_entry ObjectName)" = LocalSystem
check "Wine's service manager runs it: it serves" wait_until "$kServiceSeconds" service_running
# Its log, in the data folder of the account it runs as (under Wine, the prefix's one user).
service_log=$(find "$WINEPREFIX/drive_c/users" -path '*/AppData/Local/Tavrine/logs/tavrine-service.log' | head -n 1)
if grep -q 'serving on .*pipe.app\.tavrine\.Service' "${service_log:-/dev/null}"; then
    ok "its log says where it serves"
else
    fail "its log says where it serves"
    tail -n 20 "${service_log:-/dev/null}" | sed 's/^/      service log: /'
fi

# The usage line names the program as it was started, which differs by system: left out.
program_named_as_started='s/^Usage: .* \[options\]/Usage: tavrine [options]/'
for question in --version --help; do
    windows_answer "$question" | sed "$program_named_as_started" >"$session_dir/windows$question"
    "$linux_app" "$question" 2>&1 | sed "$program_named_as_started" >"$session_dir/linux$question"
    if diff -u "$session_dir/linux$question" "$session_dir/windows$question"; then
        ok "tavrine.exe $question prints what the Linux build prints ($(wc -l <"$session_dir/linux$question") lines)"
    else
        fail "tavrine.exe $question differs from the Linux build's (above)"
    fi
done

# The uninstaller's own steps, by hand: the service stopped, then what it left lifted.
set +e
lift=$(timeout "$kAnswerSeconds" "$wine" "$service" --stop-service --lift-block 2>&1 | tr -d '\r')
lift_status=${PIPESTATUS[0]}
set -e
echo "$lift" | sed 's/^/      /'
# (Wine's manager starts automatic services again with the next program of the prefix: the
# stop is read from what the program said, not from the manager afterwards.)
check "the service stops when asked" grep -qx "tavrine-service: the service is stopped" <<<"$lift"
# What it says depends on where Wine's missing filtering engine is met first; that it says it
# in its own words, and ends as a failure rather than a crash, does not.
check "--lift-block without a Windows firewall: its own words and exit code 1, no crash" \
    test "$lift_status" = 1 -a -n "$(echo "$lift" | grep '^tavrine-service: ' | grep -v 'the service is stopped')"

run_setup "$installer" || true
check "installing again upgrades in place" test -f "$program" -a "$(uninstall_entry DisplayName)" = "Tavrine VPN"
check "and starts the new service" wait_until "$kServiceSeconds" service_running

run_setup "$install_dir/uninstall.exe" || true
check "the silent uninstall removes the install folder" test ! -e "$install_dir"
check "and the Start menu entry" test ! -e "$shortcut"
check "and the Add/Remove Programs entry" test -z "$(uninstall_entry DisplayName)"
check "and the service" test -z "$(service_entry ImagePath)"

[ "$failures" -eq 0 ]
