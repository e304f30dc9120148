#!/usr/bin/env bash
# The Windows installer under Wine, in a prefix of the test's own: every signature verifies;
# a silent install puts the program into Program Files with a Start menu entry and an
# Add/Remove Programs entry (version, publisher); the installed tavrine.exe answers --version
# and --help as the Linux build does, and --lift-block says in its own words that there is
# no Windows firewall to reach (Wine has none) instead of crashing; installing again upgrades
# in place; the silent uninstall removes everything it installed.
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

verify_signature() {
    osslsigncode verify -CAfile "$signing_ca" -in "$1" >"$session_dir/verify.log" 2>&1 &&
        grep -q "^Message digest algorithm *: SHA256" "$session_dir/verify.log" ||
        { cat "$session_dir/verify.log"; return 1; }
}
# What the Windows build prints, with Windows' line ends, program name and extra help switch
# (Qt's parser takes -? on Windows) made Linux's, and without --lift-block (on Linux the system
# service lifts the block: the app has no such option there).
windows_answer() {
    timeout "$kAnswerSeconds" "$wine" "$program" "$@" 2>&1 | tr -d '\r' |
        sed -e 's/tavrine\.exe/tavrine/g' -e 's/^  -?, -h, --help /  -h, --help     /' |
        awk '/^  --lift-block/ { skipping = 1; next } skipping && /^   / { next } { skipping = 0; print }'
}
registry_value() {
    "$wine" reg query 'HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\TavrineVPN' /v "$1" 2>/dev/null |
        tr -d '\r' | sed -n "s/^ *$1 *REG_[A-Z_]* *//p"
}
run_setup() {
    timeout "$kSetupSeconds" "$wine" "$@" /S
    timeout "$kSetupSeconds" "$wineserver" -w
}

install_dir="$program_files/Tavrine VPN"
program="$install_dir/bin/tavrine.exe"
shortcut="$WINEPREFIX/drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/Tavrine VPN.lnk"

check "the installer's signature verifies" verify_signature "$installer"
make_prefix

run_setup "$installer" || true
check "a silent install puts tavrine.exe into Program Files" test -f "$program"
check "with its uninstaller" test -f "$install_dir/uninstall.exe"
check "and the licences of what it ships" test -f "$install_dir/licenses/qt/README.txt"
check "a Start menu entry" test -f "$shortcut"
check "installed tavrine.exe is signed" verify_signature "$program"
check "the installed uninstaller is signed" verify_signature "$install_dir/uninstall.exe"
version=$("$linux_app" --version)
check "Add/Remove Programs: DisplayName" test "$(registry_value DisplayName)" = "Tavrine VPN"
check "Add/Remove Programs: DisplayVersion ${version#* }" test "$(registry_value DisplayVersion)" = "$(echo "$version" | sed -n 's/^[^ ]* \([0-9.]*\).*/\1/p')"
check "Add/Remove Programs: Publisher $(registry_value Publisher)" test -n "$(registry_value Publisher)"
check "Add/Remove Programs: UninstallString" test -n "$(registry_value UninstallString)"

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

set +e
lift=$(timeout "$kAnswerSeconds" "$wine" "$program" --lift-block 2>&1 | tr -d '\r')
lift_status=${PIPESTATUS[0]}
set -e
echo "      tavrine.exe --lift-block: $lift (exit code $lift_status)"
check "--lift-block without a Windows firewall: its own message and exit code 1, no crash" \
    test "$lift_status" = 1 -a "$lift" = "The block could not be lifted: the Windows firewall could not be reached (0x000006e4)"

run_setup "$installer" || true
check "installing again upgrades in place" test -f "$program" -a "$(registry_value DisplayName)" = "Tavrine VPN"

run_setup "$install_dir/uninstall.exe" || true
check "the silent uninstall removes the install folder" test ! -e "$install_dir"
check "and the Start menu entry" test ! -e "$shortcut"
check "and the Add/Remove Programs entry" test -z "$(registry_value DisplayName)"

[ "$failures" -eq 0 ]
